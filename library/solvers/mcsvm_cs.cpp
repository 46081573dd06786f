// Multi-class support vector classification by Crammer and Singer, solved
// in the dual by coordinate descent over one instance at a time:
//   min_a 0.5 sum_k |w_k|^2 + sum_i sum_{k != y_i} a_i^k
//   s.t. sum_k a_i^k = 0,  a_i^k <= 0 (k != y_i),  a_i^{y_i} <= C_{y_i},
// with w_k = sum_i a_i^k x_i.
//
// Each visit solves the sub-problem over all classes of one instance in
// closed form.  Shrinking works on two levels: a class at its bound whose
// derivative lies below every class that could still grow leaves the
// instance's sub-problem, and an instance left with at most one class
// leaves the pass.  A pass whose violation falls below the shrinking
// tolerance brings everything back; only a pass over the full set ends
// the run.
//
// A warm start takes the duals of an earlier run: feasible for its costs,
// so each row sums to 0 with a_i^k <= 0 off the own class.  A row whose own
// class exceeds the new cost is scaled down to meet it, which keeps both.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "solvers/coordinate_descent.h"
#include "solvers/solvers.h"
#include "solvers/sparse_row.h"

namespace {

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

// Instance i lists its classes in class_order_[i * nr_class ...]; the
// first active_classes_[i] of them take part in its sub-problem, and
// true_pos_[i] is where its own class sits.
class crammer_singer {
public:
	crammer_singer(const problem &prob, int nr_class, const double *class_cost, double eps,
	               double *w, task_context &task);

	double run_pass();
	verdict judge(double violation, int pass);
	void restart();
	void report(int passes, int max_passes) const;

	// Starts from alpha (prob.l rows of nr_class duals) instead of 0.
	void start_from(const double *alpha);
	const std::vector<double> &alpha() const { return alpha_; }

private:
	double *alpha_of(int i) { return &alpha_[(size_t)i * stride_]; }
	const double *alpha_of(int i) const { return &alpha_[(size_t)i * stride_]; }
	int *classes_of(int i) { return &class_order_[(size_t)i * stride_]; }
	const int *classes_of(int i) const { return &class_order_[(size_t)i * stride_]; }

	void compute_gradient(int i);
	void gradient_range(int i, double &maxG, double &minG) const;
	void shrink_classes(int i, double minG);
	bool be_shrunk(int i, int m, int yi, double alpha_i, double minG) const;
	void update_instance(int i);
	void solve_sub_problem(double A_i, int yi, double C_yi, int active_i);

	const problem &prob_;
	task_context &task_;
	const int nr_class_;
	const size_t stride_;
	const double *class_cost_;
	const double eps_;
	double *w_;
	std::vector<double> alpha_;
	std::vector<double> sq_norm_;
	std::vector<int> class_order_;
	std::vector<int> true_pos_;
	std::vector<int> active_classes_;
	active_set active_;
	// Scratch of one visit, by position in the instance's class order.
	struct visit_scratch {
		explicit visit_scratch(size_t width)
			: gradient(width), lin_term(width), sorted_terms(width), alpha_new(width),
			  change_class(width), change_value(width)
		{}

		std::vector<double> gradient, lin_term, sorted_terms, alpha_new;
		std::vector<int> change_class; // the classes whose dual changed, and by how much
		std::vector<double> change_value;
	} scratch_;
	// A pass whose violation is below shrink_tol_ restarts or ends the run;
	// only a pass that began on the full set may end it.
	double shrink_tol_;
	bool from_full_set_ = true;
};

crammer_singer::crammer_singer(const problem &prob, int nr_class, const double *class_cost,
                               double eps, double *w, task_context &task)
	: prob_(prob), task_(task), nr_class_(nr_class), stride_((size_t)nr_class),
	  class_cost_(class_cost), eps_(eps), w_(w), alpha_((size_t)prob.l * stride_, 0.0),
	  sq_norm_(prob.l), class_order_((size_t)prob.l * stride_), true_pos_(prob.l),
	  active_classes_(prob.l, nr_class), active_(prob.l), scratch_(stride_),
	  shrink_tol_(std::max(10 * eps, 1.0))
{
	for (int i = 0; i < prob.l; i++) {
		int *classes = classes_of(i);
		for (int k = 0; k < nr_class; k++)
			classes[k] = k;
		sq_norm_[i] = sparse_sq_norm(prob.x[i]);
		true_pos_[i] = prob.y[i];
	}
	std::fill(w, w + (size_t)prob.n * stride_, 0.0);
}

void crammer_singer::start_from(const double *alpha)
{
	std::copy(alpha, alpha + alpha_.size(), alpha_.begin());
	for (int i = 0; i < prob_.l; i++) {
		double *alpha_i = alpha_of(i);
		const double own = alpha_i[prob_.y[i]];
		const double bound = class_cost_[prob_.y[i]];
		if (own > bound)
			for (int k = 0; k < nr_class_; k++)
				alpha_i[k] *= bound / own;
		for (const feature_node *x = prob_.x[i]; x->index != -1; x++) {
			double *w_row = &w_[(size_t)(x->index - 1) * stride_];
			for (int k = 0; k < nr_class_; k++)
				w_row[k] += alpha_i[k] * x->value;
		}
	}
}

double crammer_singer::run_pass()
{
	double violation = -INFINITY;
	active_.shuffle(task_.random);
	int s = 0;
	while (s < active_.size()) {
		const int i = active_[s];
		// An empty row has nothing to learn from; its alpha stay 0.
		if (sq_norm_[i] <= 0) {
			s++;
			continue;
		}
		compute_gradient(i);
		double maxG, minG;
		gradient_range(i, maxG, minG);
		shrink_classes(i, minG);
		if (active_classes_[i] <= 1) {
			active_.remove(s);
			continue;
		}
		s++;
		if (maxG - minG <= rounding_noise)
			continue;
		violation = std::max(violation, maxG - minG);
		update_instance(i);
	}
	return violation;
}

verdict crammer_singer::judge(double violation, int)
{
	if (violation >= shrink_tol_) {
		from_full_set_ = false;
		return verdict::go_on;
	}
	if (violation < eps_ && from_full_set_)
		return verdict::converged;
	return verdict::restart;
}

// The shrunk set has converged: check the full set once more with a
// tighter tolerance.
void crammer_singer::restart()
{
	active_.restore();
	std::fill(active_classes_.begin(), active_classes_.end(), nr_class_);
	shrink_tol_ = std::max(shrink_tol_ / 2, eps_);
	from_full_set_ = true;
}

void crammer_singer::compute_gradient(int i)
{
	const int active_i = active_classes_[i];
	const int yi = true_pos_[i];
	const int *classes = classes_of(i);
	std::fill(scratch_.gradient.begin(), scratch_.gradient.begin() + active_i, 1.0);
	if (yi < active_i)
		scratch_.gradient[yi] = 0;
	for (const feature_node *x = prob_.x[i]; x->index != -1; x++) {
		const double *w_row = &w_[(size_t)(x->index - 1) * stride_];
		for (int p = 0; p < active_i; p++)
			scratch_.gradient[p] += w_row[classes[p]] * x->value;
	}
}

// maxG over all active classes; minG over those that can still grow
// (+inf when none can).
void crammer_singer::gradient_range(int i, double &maxG, double &minG) const
{
	const int active_i = active_classes_[i];
	const int yi = true_pos_[i];
	const int *classes = classes_of(i);
	const double *alpha_i = alpha_of(i);
	maxG = -INFINITY;
	minG = INFINITY;
	for (int p = 0; p < active_i; p++) {
		maxG = std::max(maxG, scratch_.gradient[p]);
		if (alpha_i[classes[p]] < 0)
			minG = std::min(minG, scratch_.gradient[p]);
	}
	if (yi < active_i && alpha_i[prob_.y[i]] < class_cost_[prob_.y[i]])
		minG = std::min(minG, scratch_.gradient[yi]);
}

// Moves every class to be shrunk behind the active ones, keeping the
// gradient and the true position in step with the class order.
void crammer_singer::shrink_classes(int i, double minG)
{
	int &active_i = active_classes_[i];
	int &yi = true_pos_[i];
	int *classes = classes_of(i);
	const double *alpha_i = alpha_of(i);
	for (int p = 0; p < active_i; p++) {
		if (!be_shrunk(i, p, yi, alpha_i[classes[p]], minG))
			continue;
		active_i--;
		while (active_i > p) {
			if (!be_shrunk(i, active_i, yi, alpha_i[classes[active_i]], minG)) {
				std::swap(classes[p], classes[active_i]);
				std::swap(scratch_.gradient[p], scratch_.gradient[active_i]);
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
bool crammer_singer::be_shrunk(int i, int m, int yi, double alpha_i, double minG) const
{
	const double bound = m == yi ? class_cost_[prob_.y[i]] : 0;
	return alpha_i == bound && scratch_.gradient[m] < minG;
}

// Solves instance i's sub-problem and carries the changes into w.
void crammer_singer::update_instance(int i)
{
	const int active_i = active_classes_[i];
	const int *classes = classes_of(i);
	double *alpha_i = alpha_of(i);
	const double A_i = sq_norm_[i];
	for (int p = 0; p < active_i; p++)
		scratch_.lin_term[p] = scratch_.gradient[p] - A_i * alpha_i[classes[p]];
	solve_sub_problem(A_i, true_pos_[i], class_cost_[prob_.y[i]], active_i);

	int nr_changes = 0;
	for (int p = 0; p < active_i; p++) {
		const int k = classes[p];
		const double d = scratch_.alpha_new[p] - alpha_i[k];
		alpha_i[k] = scratch_.alpha_new[p];
		if (std::fabs(d) >= rounding_noise) {
			scratch_.change_class[nr_changes] = k;
			scratch_.change_value[nr_changes] = d;
			nr_changes++;
		}
	}
	for (const feature_node *x = prob_.x[i]; x->index != -1; x++) {
		double *w_row = &w_[(size_t)(x->index - 1) * stride_];
		for (int c = 0; c < nr_changes; c++)
			w_row[scratch_.change_class[c]] += scratch_.change_value[c] * x->value;
	}
}

// min 0.5 A_i |a|^2 + b'a  s.t. sum_p a_p = 0, a_p <= 0 (p != yi), a_yi <= C_yi
// over the active positions: every a_p = min(bound_p, (beta - b_p) / A_i),
// where beta comes from the largest shifted coefficients.
void crammer_singer::solve_sub_problem(double A_i, int yi, double C_yi, int active_i)
{
	double *const D = scratch_.sorted_terms.data();
	std::copy(scratch_.lin_term.begin(), scratch_.lin_term.begin() + active_i, D);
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
		scratch_.alpha_new[p] = std::min(bound, (beta - scratch_.lin_term[p]) / A_i);
	}
}

void crammer_singer::report(int passes, int max_passes) const
{
	double v = 0;
	for (size_t j = 0; j < (size_t)prob_.n * stride_; j++)
		v += w_[j] * w_[j];
	v /= 2;
	int nSV = 0;
	for (const double a : alpha_) {
		v += a;
		if (a != 0)
			nSV++;
	}
	for (int i = 0; i < prob_.l; i++)
		v -= alpha_of(i)[prob_.y[i]];
	print_summary(task_.out, passes, max_passes, "Warning: reaching max number of iterations\n",
	              v);
	task_.out.printf("nSV = %d\n", nSV);
}

} // namespace

void solve_mcsvm_cs(const problem *prob, int nr_class, const double *class_cost, double eps,
                    int max_iter, double *w, task_context &task, const solver_start &start)
{
	crammer_singer solver(*prob, nr_class, class_cost, eps, w, task);
	if (start.alpha)
		solver.start_from(start.alpha);
	const int passes = run_passes(solver, max_iter, task.out, task.stop);
	solver.report(passes, max_iter);
	add_passes(start, passes);
	if (start.alpha_end)
		std::copy(solver.alpha().begin(), solver.alpha().end(), start.alpha_end);
}
