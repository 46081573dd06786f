// The pass structure shared by the L1-regularized solvers: passes over the
// active columns in random order, each column taking a Newton step
// shortened by halving until its loss accepts it.  Columns whose zero
// weight is comfortably optimal rest until the active ones converge; then
// every column rejoins for a final check.  A run still short of its
// tolerance in the last passes before the limit is polished: every column
// rejoins, and the free weights take Newton steps together, which
// coordinate descent cannot do along the valleys of nearly proportional
// columns.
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
// The pass from which a run still short of its tolerance is polished.
const int polish_from = max_passes - 50;
// Most Newton steps on the free weights after each polished pass.
const int newton_steps = 3;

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
	void polish();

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
	loss_.settle();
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
	if (pass >= polish_from && std::isfinite(violation))
		polish();
	return verdict::go_on;
}

// Polishes the free weights (non-zero or unpenalized) of every column by
// Newton steps after letting the set-aside columns rejoin.
void l1r_passes::polish()
{
	restart();
	std::vector<int> free;
	for (int j = 0; j < n_; j++)
		if (w_[j] != 0 || !loss_.penalized(j))
			free.push_back(j);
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

int l1r_coordinate_descent(l1r_loss &loss, int n, int l, double *w, double tol, task_context &task,
                           const double *w0)
{
	l1r_passes passes(loss, n, l, w, tol, task);
	if (w0)
		passes.start_from(w0);
	const int count = run_passes(passes, max_passes, task.out, task.stop);
	passes.report(count);
	return count;
}
