// The pass structure shared by the L1-regularized solvers: passes over the
// active columns in random order, each column taking a Newton step
// shortened by halving until its loss accepts it.  Columns whose zero
// weight is comfortably optimal rest until the active ones converge; then
// every column rejoins for a final check.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "l1r_pass.h"

namespace {

const int max_passes = 1000;
const int max_trials = 20;
const double sigma = 0.01;      // share of the predicted decrease required
const double min_step = 1.0e-12;
const double shrink = -1;       // violation() result for a column to set aside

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
	for (int trial = 0; trial < max_trials; trial++) {
		const double cond = penalty_change(d) - sigma * delta;
		if (loss.try_step(j, d, cond, trial))
			return true;
		d *= 0.5;
		delta *= 0.5;
	}
	return false;
}

void update_weight(l1r_loss &loss, int j, const l1r_derivatives &der, double *w)
{
	double d = loss.newton_step(j, der, w[j]);
	if (fabs(d) < min_step)
		return;
	const bool accepted = line_search(loss, j, w[j], der.G, d);
	// Even a failed search moves w_j by its last, tiny step; the cached
	// scores then follow the last trial instead and are rebuilt.
	w[j] += d;
	if (!accepted) {
		info("#");
		loss.rebuild(w);
	}
}

// One pass over the active columns; returns the largest violation met.
double run_pass(l1r_loss &loss, double *w, std::vector<int> &order, int &active,
                double margin)
{
	double max_viol = 0;
	shuffle_prefix(order, active);
	for (int s = 0; s < active; s++) {
		const int j = order[s];
		const l1r_derivatives der = loss.derivatives(j);
		const double viol = violation(loss.penalized(j), w[j], der.G, margin);
		if (viol == shrink) {
			std::swap(order[s], order[--active]);
			s--; // the column swapped in takes this position
			continue;
		}
		max_viol = std::max(max_viol, viol);
		update_weight(loss, j, der, w);
	}
	return max_viol;
}

void print_summary(const l1r_loss &loss, const double *w, int n, int iter)
{
	info("\noptimization finished, #iter = %d\n", iter);
	if (iter >= max_passes)
		info("\nWARNING: reaching max number of iterations\n");
	double v = 0;
	int nnz = 0;
	for (int j = 0; j < n; j++)
		if (loss.penalized(j) && w[j] != 0) {
			v += fabs(w[j]);
			nnz++;
		}
	v += loss.loss_value();
	info("Objective value = %lf\n", v);
	info("#nonzeros/#features = %d/%d\n", nnz, n);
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

void l1r_coordinate_descent(l1r_loss &loss, int n, int l, double *w, double tol)
{
	std::fill(w, w + n, 0.0);
	std::vector<int> order(n);
	std::iota(order.begin(), order.end(), 0);
	int active = n;
	double prev_max_viol = INFINITY;
	double first_max_viol = 0;
	int iter = 0;
	while (iter < max_passes) {
		const double max_viol = run_pass(loss, w, order, active, prev_max_viol / l);
		iter++;
		if (iter == 1)
			first_max_viol = max_viol;
		else if (iter % 10 == 0)
			info(".");
		if (max_viol <= tol * first_max_viol) {
			if (active == n)
				break;
			info("*");
			active = n;
			prev_max_viol = INFINITY;
		} else {
			prev_max_viol = max_viol;
		}
	}
	print_summary(loss, w, n, iter);
}
