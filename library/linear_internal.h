// Declarations shared inside the library: the progress printer and the
// solver entry points that the training driver dispatches to.
#ifndef LINEAR_INTERNAL_H
#define LINEAR_INTERNAL_H

#include <cstdarg>
#include <cstdlib>
#include <utility>
#include <vector>

#include "linear.h"
#include "model_shape.h"

#if defined(__GNUC__)
#define LINEAR_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define LINEAR_PRINTF(f, a)
#endif

// Fisher-Yates shuffle of order[0..count) from the standard rand: the one
// random order of every solver and of cross-validation, so that a seed
// fixes every result.
inline void shuffle_prefix(std::vector<int> &order, int count)
{
	for (int i = 0; i < count; i++) {
		const int j = i + rand() % (count - i);
		std::swap(order[i], order[j]);
	}
}

// w . x for a sparse row x (1-based indices into w).
inline double sparse_dot(const double *w, const feature_node *x)
{
	double s = 0;
	for (; x->index != -1; x++)
		s += w[x->index - 1] * x->value;
	return s;
}

// |x|^2 for a sparse row x.
inline double sparse_sq_norm(const feature_node *x)
{
	double s = 0;
	for (; x->index != -1; x++)
		s += x->value * x->value;
	return s;
}

// w <- w + a x for a sparse row x.
inline void sparse_axpy(double a, const feature_node *x, double *w)
{
	for (; x->index != -1; x++)
		w[x->index - 1] += a * x->value;
}

// An uninitialized array for a record that crosses the interface; null
// for no elements, so that an empty model holds no arrays.
template <class T> T *malloc_array(size_t count)
{
	return count ? (T *)malloc(sizeof(T) * count) : nullptr;
}

// Formats like vprintf into a buffer of 8192 characters (a longer text is
// cut) and passes the text to print.
void print_formatted(void (*print)(const char *), const char *fmt, va_list ap);

// Formats like printf into a buffer of 8192 characters and passes the text
// to the current print function.
void info(const char *fmt, ...) LINEAR_PRINTF(1, 2);

// Dual coordinate descent for L2-regularized L2-loss (L2R_L2LOSS_SVC_DUAL)
// or L1-loss (L2R_L1LOSS_SVC_DUAL) SVC on a problem labelled +1/-1.
void solve_l2r_l1l2_svc(const problem *prob, double *w, double eps,
                        double cost_pos, double cost_neg, int solver_type);

// Builds the column problem of prob: col_prob->x[j] lists the entries
// (1-based instance number, value) of column j, all in one node block
// returned through col_nodes.  The caller releases col_prob->y,
// col_prob->x and *col_nodes with delete[].
void transpose(const problem *prob, feature_node **col_nodes, problem *col_prob);

// Primal coordinate descent on the column problem for L1-regularized
// L2-loss SVC and L1-regularized logistic regression.  The L2-loss solver
// rewrites the values of col_prob in place.
void solve_l1r_l2_svc(problem *col_prob, double *w, double tol,
                      double cost_pos, double cost_neg);
void solve_l1r_lr(const problem *col_prob, double *w, double tol,
                  double cost_pos, double cost_neg);

#endif
