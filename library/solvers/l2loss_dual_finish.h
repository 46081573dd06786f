// The parallel engine's way on for the L2-loss dual SVC once its
// coordinate passes have been slow to converge.  A coordinate step changes
// one dual after another, each from the w its predecessor left, so the
// passes run on one thread, and on an ill-conditioned dual they need
// hundreds of them.  The dual's optimum is that of the L2-loss primal,
//   f(w) = 0.5 |w|^2 + sum_i C_i max(0, 1 - y_i w.x_i)^2,
// which the trust-region method minimizes in a few Newton steps whose sums
// spread over the pool.
//
// At any w, the duals a_i(w) = 2 C_i max(0, 1 - y_i w.x_i) give
// w(a) = sum_i a_i y_i x_i = w - grad f(w), and then every projected
// gradient of the dual, g_i = y_i w(a).x_i - 1 + a_i / (2 C_i), lies
// within |grad f(w) . x_i| of 0: it is -y_i grad f(w) . x_i where
// a_i > 0, and between that and 0 where a_i = 0.  So the spread that the
// coordinate descent's rule bounds by eps, the projected gradient's
// largest value less its smallest, is known at every w from one pass over
// the data; the trust-region run ends once it is at most eps / 2, and the
// duals a(w) and w(a) are then checked against eps on every dual.
#ifndef L2LOSS_DUAL_FINISH_H
#define L2LOSS_DUAL_FINISH_H

#include <atomic>

#include "engine/task.h"
#include "linear.h"

// The dual of one two-class problem, its tables indexed by y_i + 1 (entry
// 0 for label -1, entry 2 for +1) as the coordinate descent keeps them.
struct l2loss_dual {
	const problem &prob;
	const signed char *y; // the labels, +1 or -1, by instance
	const double *cost;   // C_i
};

// The gradient G of a dual at a in [0, U], projected onto the box.
inline double projected_gradient(double a, double U, double G)
{
	if (a == 0)
		return G < 0 ? G : 0;
	if (a == U)
		return G > 0 ? G : 0;
	return G;
}

// Minimizes the primal from w (prob.n weights, the passes' sum of
// a_i y_i x_i), then sets alpha (prob.l duals) to a(w) and w to w(a).
// Returns whether the duals meet the rule; the primal's function
// evaluations, gradients and products are added to passes when not null.
bool l2loss_dual_finish(const l2loss_dual &dual, double eps, double *alpha, double *w,
                        task_context &task, std::atomic<long> *passes);

#endif
