// Each visit solves the sub-problem over all classes of one instance in
// closed form.  Shrinking works on two levels: a class at its bound whose
// derivative lies below every class that could still grow leaves the
// instance's sub-problem, and an instance left with at most one class
// leaves the pass.  A pass whose violation falls below the shrinking
// tolerance brings everything back; only a pass over the full set ends
// the run.
#include "mcsvm_cs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "linear_internal.h"

namespace {

// Violations and changes below this are rounding noise, not progress.
const double tiny = 1e-12;

// Orders doubles descending for qsort.
int compare_double(const void *a, const void *b)
{
	const double x = *(const double *)a;
	const double y = *(const double *)b;
	if (x > y)
		return -1;
	if (x < y)
		return 1;
	return 0;
}

} // namespace

// Working arrays of one Solve call.  Instance i lists its classes in
// class_order[i * nr_class ...]; the first active_classes[i] of them take
// part in its sub-problem, and true_pos[i] is where its own class sits.
struct Solver_MCSVM_CS::workspace {
	workspace(const problem &prob, int nr_class);

	double *alpha_of(int i) { return &alpha[(size_t)i * stride]; }
	const double *alpha_of(int i) const { return &alpha[(size_t)i * stride]; }
	int *classes_of(int i) { return &class_order[(size_t)i * stride]; }
	const int *classes_of(int i) const { return &class_order[(size_t)i * stride]; }

	const size_t stride;
	std::vector<double> alpha;
	std::vector<double> alpha_new;
	std::vector<int> order;
	std::vector<double> sq_norm;
	std::vector<int> class_order;
	std::vector<int> true_pos;
	std::vector<int> active_classes;
	std::vector<int> change_class;
	std::vector<double> change_value;
};

Solver_MCSVM_CS::workspace::workspace(const problem &prob, int nr_class)
	: stride((size_t)nr_class), alpha((size_t)prob.l * stride, 0.0), alpha_new(stride),
	  order(prob.l), sq_norm(prob.l), class_order((size_t)prob.l * stride),
	  true_pos(prob.l), active_classes(prob.l, nr_class), change_class(stride),
	  change_value(stride)
{
	for (int i = 0; i < prob.l; i++) {
		int *classes = classes_of(i);
		for (int k = 0; k < nr_class; k++)
			classes[k] = k;
		sq_norm[i] = sparse_sq_norm(prob.x[i]);
		true_pos[i] = prob.y[i];
		order[i] = i;
	}
}

Solver_MCSVM_CS::Solver_MCSVM_CS(const problem *prob, int nr_class, double *class_cost,
                                 double eps, int max_iter)
	: lin_term(nr_class), sorted_terms(nr_class), class_cost(class_cost), gradient(nr_class), n(prob->n), l(prob->l),
	  nr_class(nr_class), max_iter(max_iter), eps(eps), prob(prob)
{
}

Solver_MCSVM_CS::~Solver_MCSVM_CS() = default;

void Solver_MCSVM_CS::Solve(double *w)
{
	workspace ws(*prob, nr_class);
	std::fill(w, w + (size_t)n * nr_class, 0.0);

	int iter = 0;
	int active = l;
	double shrink_tol = std::max(10 * eps, 1.0);
	bool from_full_set = true;
	while (iter < max_iter) {
		const double violation = run_pass(ws, active, w);
		iter++;
		if (iter % 10 == 0)
			info(".");
		if (violation >= shrink_tol) {
			from_full_set = false;
			continue;
		}
		if (violation < eps && from_full_set)
			break;
		// The shrunk set has converged; check the full set once more with
		// a tighter tolerance.
		active = l;
		std::fill(ws.active_classes.begin(), ws.active_classes.end(), nr_class);
		info("*");
		shrink_tol = std::max(shrink_tol / 2, eps);
		from_full_set = true;
	}
	report(ws, w, iter);
}

// One pass over the instances still active, in a fresh random order;
// returns the largest violation met.
double Solver_MCSVM_CS::run_pass(workspace &ws, int &active, double *w)
{
	double violation = -INFINITY;
	shuffle_prefix(ws.order, active);
	int s = 0;
	while (s < active) {
		const int i = ws.order[s];
		// An empty row has nothing to learn from; its alpha stay 0.
		if (ws.sq_norm[i] <= 0) {
			s++;
			continue;
		}
		compute_gradient(ws, i, w);
		double maxG, minG;
		gradient_range(ws, i, maxG, minG);
		shrink_classes(ws, i, minG);
		if (ws.active_classes[i] <= 1) {
			active--;
			std::swap(ws.order[s], ws.order[active]);
			continue;
		}
		s++;
		if (maxG - minG <= tiny)
			continue;
		violation = std::max(violation, maxG - minG);
		update_instance(ws, i, w);
	}
	return violation;
}

void Solver_MCSVM_CS::compute_gradient(const workspace &ws, int i, const double *w)
{
	const int active_i = ws.active_classes[i];
	const int yi = ws.true_pos[i];
	const int *classes = ws.classes_of(i);
	std::fill(gradient.begin(), gradient.begin() + active_i, 1.0);
	if (yi < active_i)
		gradient[yi] = 0;
	for (const feature_node *x = prob->x[i]; x->index != -1; x++) {
		const double *w_row = &w[(size_t)(x->index - 1) * nr_class];
		for (int p = 0; p < active_i; p++)
			gradient[p] += w_row[classes[p]] * x->value;
	}
}

// maxG over all active classes; minG over those that can still grow
// (+inf when none can).
void Solver_MCSVM_CS::gradient_range(const workspace &ws, int i, double &maxG,
                                     double &minG) const
{
	const int active_i = ws.active_classes[i];
	const int yi = ws.true_pos[i];
	const int *classes = ws.classes_of(i);
	const double *alpha_i = ws.alpha_of(i);
	maxG = -INFINITY;
	minG = INFINITY;
	for (int p = 0; p < active_i; p++) {
		maxG = std::max(maxG, gradient[p]);
		if (alpha_i[classes[p]] < 0)
			minG = std::min(minG, gradient[p]);
	}
	if (yi < active_i && alpha_i[prob->y[i]] < class_cost[prob->y[i]])
		minG = std::min(minG, gradient[yi]);
}

// Moves every class to be shrunk behind the active ones, keeping the
// gradient and the true position in step with the class order.
void Solver_MCSVM_CS::shrink_classes(workspace &ws, int i, double minG)
{
	int &active_i = ws.active_classes[i];
	int &yi = ws.true_pos[i];
	int *classes = ws.classes_of(i);
	const double *alpha_i = ws.alpha_of(i);
	for (int p = 0; p < active_i; p++) {
		if (!be_shrunk(i, p, yi, alpha_i[classes[p]], minG))
			continue;
		active_i--;
		while (active_i > p) {
			if (!be_shrunk(i, active_i, yi, alpha_i[classes[active_i]], minG)) {
				std::swap(classes[p], classes[active_i]);
				std::swap(gradient[p], gradient[active_i]);
				if (yi == active_i)
					yi = p;
				else if (yi == p)
					yi = active_i;
				break;
			}
			active_i--;
		}
	}
}

// Position m of instance i sits exactly at its upper bound and its
// derivative is below every class that could still grow.
bool Solver_MCSVM_CS::be_shrunk(int i, int m, int yi, double alpha_i, double minG) const
{
	const double bound = m == yi ? class_cost[prob->y[i]] : 0;
	return alpha_i == bound && gradient[m] < minG;
}

// Solves instance i's sub-problem and carries the changes into w.
void Solver_MCSVM_CS::update_instance(workspace &ws, int i, double *w)
{
	const int active_i = ws.active_classes[i];
	const int *classes = ws.classes_of(i);
	double *alpha_i = ws.alpha_of(i);
	const double A_i = ws.sq_norm[i];
	for (int p = 0; p < active_i; p++)
		lin_term[p] = gradient[p] - A_i * alpha_i[classes[p]];
	solve_sub_problem(A_i, ws.true_pos[i], class_cost[prob->y[i]], active_i, ws.alpha_new.data());

	int nr_changes = 0;
	for (int p = 0; p < active_i; p++) {
		const int k = classes[p];
		const double d = ws.alpha_new[p] - alpha_i[k];
		alpha_i[k] = ws.alpha_new[p];
		if (std::fabs(d) >= tiny) {
			ws.change_class[nr_changes] = k;
			ws.change_value[nr_changes] = d;
			nr_changes++;
		}
	}
	for (const feature_node *x = prob->x[i]; x->index != -1; x++) {
		double *w_row = &w[(size_t)(x->index - 1) * nr_class];
		for (int c = 0; c < nr_changes; c++)
			w_row[ws.change_class[c]] += ws.change_value[c] * x->value;
	}
}

// min 0.5 A_i |a|^2 + b'a  s.t. sum_p a_p = 0, a_p <= 0 (p != yi), a_yi <= C_yi
// over the active positions: every a_p = min(bound_p, (beta - b_p) / A_i),
// where beta comes from the largest shifted coefficients.
void Solver_MCSVM_CS::solve_sub_problem(double A_i, int yi, double C_yi, int active_i,
                                        double *alpha_new)
{
	double *const D = sorted_terms.data();
	std::copy(lin_term.begin(), lin_term.begin() + active_i, D);
	if (yi < active_i)
		D[yi] += A_i * C_yi;
	qsort(D, active_i, sizeof(double), compare_double);

	double beta = D[0] - A_i * C_yi;
	int r = 1;
	while (r < active_i && beta < r * D[r]) {
		beta += D[r];
		r++;
	}
	beta /= r;

	for (int p = 0; p < active_i; p++) {
		const double bound = p == yi ? C_yi : 0;
		alpha_new[p] = std::min(bound, (beta - lin_term[p]) / A_i);
	}
}

void Solver_MCSVM_CS::report(const workspace &ws, const double *w, int iter) const
{
	info("\noptimization finished, #iter = %d\n", iter);
	if (iter >= max_iter)
		info("Warning: reaching max number of iterations\n");

	double v = 0;
	for (size_t j = 0; j < (size_t)n * nr_class; j++)
		v += w[j] * w[j];
	v /= 2;
	int nSV = 0;
	for (const double a : ws.alpha) {
		v += a;
		if (a != 0)
			nSV++;
	}
	for (int i = 0; i < l; i++)
		v -= ws.alpha_of(i)[prob->y[i]];
	info("Objective value = %lf\n", v);
	info("nSV = %d\n", nSV);
}
