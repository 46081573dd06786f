// The pass structure shared by the L1-regularized solvers: passes over the
// active columns in random order, each column taking a Newton step
// shortened by halving until its loss accepts it.  Columns whose zero
// weight is comfortably optimal rest until the active ones converge; then
// every column rejoins for a final check.  A run whose weights drift at a
// steady pace takes a Newton step on its free weights.
#include <algorithm>
#include <cmath>
#include <vector>

#include "solvers/coordinate_descent.h"
#include "solvers/l1r_free_newton.h"
#include "solvers/l1r_loss.h"

namespace {

const int max_trials = 20;
const double sigma = 0.01; // share of the predicted decrease required
const double shrink = -1;  // violation() result for a column to set aside
// Passes over which the change of w is compared with the one before.
const int drift_window = 20;
// Least cosine between two windows' changes for a steady drift.
const double steady_cosine = 0.9;
// Most Newton steps on the free weights taken at a steady drift.
const int newton_steps = 10;

// How far w_j is from optimality given the loss derivative G, or `shrink`
// when w_j = 0 and G lies deeper than margin inside [-1, 1].  An
// unpenalized weight is optimal at G = 0 only, whatever its value, so it
// is measured by |G| and never set aside: the penalized rules would count
// about 1 at its optimum and keep the run from ever meeting its tolerance.
double violation(bool penalized, double w_j, double G, double margin)
{
	if (!penalized)
		return fabs(G);
	if (w_j > 0)
		return fabs(G + 1);
	if (w_j < 0)
		return fabs(G - 1);
	if (G + 1 < 0)
		return -(G + 1);
	if (G - 1 > 0)
		return G - 1;
	if (G + 1 > margin && G - 1 < -margin)
		return shrink;
	return 0;
}

// Halves d until the loss accepts it.  On failure d is the last trial
// halved once more.
bool line_search(l1r_loss &loss, int j, double w_j, double G, double &d)
{
	const bool penalized = loss.penalized(j);
	const auto penalty_change = [&](double step) {
		return penalized ? fabs(w_j + step) - fabs(w_j) : 0.0;
	};
	double delta = G * d + penalty_change(d);
	loss.begin_line_search(j);
	for (int trial = 0; trial < max_trials; trial++) {
		const double cond = penalty_change(d) - sigma * delta;
		if (loss.try_step(j, d, cond))
			return true;
		d *= 0.5;
		delta *= 0.5;
	}
	return false;
}

class l1r_passes {
public:
	l1r_passes(l1r_loss &loss, int n, int l, double *w, double tol, task_context &task)
		: loss_(loss), task_(task), n_(n), l_(l), w_(w), tol_(tol), active_(n)
	{
		std::fill(w, w + n, 0.0);
	}

	// Moves the start from w = 0 to w0, measuring the stopping rule against
	// the violation at w = 0.
	void start_from(const double *w0);

	double run_pass();
	verdict judge(double violation, int pass);
	void restart();
	void report(int passes) const;

private:
	void update_weight(int j, const l1r_derivatives &der);
	void watch_drift(int pass);
	void step_free_weights();

	l1r_loss &loss_;
	task_context &task_;
	const int n_, l_;
	double *w_;
	const double tol_;
	active_set active_;
	// The stopping rule is relative to the first pass's violation (from
	// w = 0; of w = 0 itself for a warm start); the shrinking margin
	// follows the last pass's.
	double first_max_viol_ = 0;
	bool warm_ = false;
	double prev_max_viol_ = INFINITY;
	// w at the start of the current window, and the change of w over the
	// window before it (empty when not comparable).
	std::vector<double> window_start_;
	std::vector<double> last_drift_;
};

// A cold run measures its first pass, which starts at w = 0 and in which
// no column rests.  From a warm start that pass would be measured near the
// optimum, and the relative rule would drive the run far beyond where a
// cold one stops; the violation of w = 0 keeps the rule's scale.
void l1r_passes::start_from(const double *w0)
{
	for (int j = 0; j < n_; j++)
		first_max_viol_ =
			std::max(first_max_viol_, violation(loss_.penalized(j), 0,
		                                            loss_.derivatives(j).G, INFINITY));
	std::copy(w0, w0 + n_, w_);
	loss_.rebuild(w_);
	warm_ = true;
}

// One pass over the active columns; returns the largest violation met.
double l1r_passes::run_pass()
{
	const double margin = prev_max_viol_ / l_;
	double max_viol = 0;
	active_.shuffle(task_.random);
	for (int s = 0; s < active_.size(); s++) {
		const int j = active_[s];
		const l1r_derivatives der = loss_.derivatives(j);
		const double viol = violation(loss_.penalized(j), w_[j], der.G, margin);
		if (viol == shrink) {
			active_.remove(s);
			s--;
			continue;
		}
		max_viol = std::max(max_viol, viol);
		update_weight(j, der);
	}
	return max_viol;
}

void l1r_passes::update_weight(int j, const l1r_derivatives &der)
{
	double d = loss_.newton_step(j, der, w_[j]);
	if (fabs(d) < rounding_noise)
		return;
	const bool accepted = line_search(loss_, j, w_[j], der.G, d);
	// Even a failed search moves w_j by its last, tiny step; the cached
	// scores then follow the last trial instead and are rebuilt.
	w_[j] += d;
	if (!accepted) {
		task_.out.write("#");
		loss_.rebuild(w_);
	}
}

verdict l1r_passes::judge(double violation, int pass)
{
	if (pass == 1 && !warm_)
		first_max_viol_ = violation;
	if (violation <= tol_ * first_max_viol_)
		return converged_or_restart(active_);
	prev_max_viol_ = violation;
	watch_drift(pass);
	return verdict::go_on;
}

// Converging coordinate descent changes w less and less from one window
// to the next.  Two near-proportional columns instead form a valley along
// which the objective falls with the small slope of their penalties'
// difference: each visit moves a column by its violation over its
// curvature, the pair walks the valley at a constant pace and keeps that
// violation above the tolerance until the walk ends, maybe thousands of
// passes later.  A window changing w at least as much as the one before,
// in much the same direction, marks such a walk.
void l1r_passes::watch_drift(int pass)
{
	if (pass % drift_window != 0)
		return;
	std::vector<double> drift;
	if (!window_start_.empty())
		for (int j = 0; j < n_; j++)
			drift.push_back(w_[j] - window_start_[j]);
	bool steady = false;
	if (!last_drift_.empty()) {
		double now = 0, before = 0, both = 0;
		for (int j = 0; j < n_; j++) {
			now += drift[j] * drift[j];
			before += last_drift_[j] * last_drift_[j];
			both += drift[j] * last_drift_[j];
		}
		steady = now > 0 && now >= before && both >= steady_cosine * sqrt(now * before);
	}
	last_drift_ = steady ? std::vector<double>() : drift;
	if (steady)
		step_free_weights();
	window_start_.assign(w_, w_ + n_);
}

void l1r_passes::step_free_weights()
{
	std::vector<int> free;
	for (int s = 0; s < active_.size(); s++) {
		const int j = active_[s];
		if (w_[j] != 0 || !loss_.penalized(j))
			free.push_back(j);
	}
	// Newton converges fast once the orthant is right; a step that finds
	// no decrease ends the series.
	for (int k = 0; k < newton_steps; k++)
		if (!l1r_free_newton_step(loss_, free, w_))
			break;
}

void l1r_passes::restart()
{
	active_.restore();
	prev_max_viol_ = INFINITY;
}

void l1r_passes::report(int passes) const
{
	double v = 0;
	int nnz = 0;
	for (int j = 0; j < n_; j++)
		if (loss_.penalized(j) && w_[j] != 0) {
			v += fabs(w_[j]);
			nnz++;
		}
	v += loss_.loss_value();
	print_summary(task_.out, passes, max_passes,
	              "\nWARNING: reaching max number of iterations\n", v);
	task_.out.printf("#nonzeros/#features = %d/%d\n", nnz, n_);
}

} // namespace

double soft_threshold_step(double G, double H, double w_j)
{
	if (G + 1 <= H * w_j)
		return -(G + 1) / H;
	if (G - 1 >= H * w_j)
		return -(G - 1) / H;
	return -w_j;
}

void l1r_coordinate_descent(l1r_loss &loss, int n, int l, double *w, double tol, task_context &task,
                            const double *w0)
{
	l1r_passes passes(loss, n, l, w, tol, task);
	if (w0)
		passes.start_from(w0);
	passes.report(run_passes(passes, max_passes, task.out));
}
