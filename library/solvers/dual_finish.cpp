#include "solvers/dual_finish.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "solvers/instance_blocks.h"
#include "solvers/objective.h"
#include "solvers/solvers.h"
#include "solvers/sparse_row.h"
#include "solvers/tron.h"

namespace {

// The smoothing band of the L1 loss's last stage as a share of eps: below
// eps / 2, so that the smoothed minimizer's spread, below mu, is within the
// finish's rule with room for the inexact end of the Newton run.
const double band_of_eps = 0.4;
// The stages' bands shrink by this factor, from the widest not above 1
// (the margin itself): a wide band is a mild curvature, whose minimizer
// starts the next stage near its own.
const double band_step = 10;

// The band of stage k, counted down to the last, 0.
double band(double eps, int k)
{
	double mu = band_of_eps * eps;
	for (int j = 0; j < k; j++)
		mu *= band_step;
	return mu;
}

// The first stage: the widest band not above 1.
int first_stage(double eps)
{
	int k = 0;
	while (band(eps, k + 1) <= 1)
		k++;
	return k;
}

double cost(const svc_dual &dual, int i) { return dual.cost[dual.y[i] + 1]; }

// The largest of value(i) over the instances less the smallest; the
// extremes do not depend on the order.
template <class Value> double spread(const instance_blocks &blocks, Value value)
{
	std::vector<std::array<double, 2>> part(blocks.count());
	blocks.for_each([&](int b) {
		std::array<double, 2> s{-INFINITY, INFINITY};
		for (int i = blocks.begin(b); i < blocks.end(b); i++) {
			const double v = value(i);
			s[0] = std::max(s[0], v);
			s[1] = std::min(s[1], v);
		}
		part[b] = s;
	});
	std::array<double, 2> all{-INFINITY, INFINITY};
	for (const auto &s : part) {
		all[0] = std::max(all[0], s[0]);
		all[1] = std::min(all[1], s[1]);
	}
	return all[0] - all[1];
}

// The spread of the projected gradients pg(i, margin, product) of the
// duals a(w) at w(a) = w - g, from the margins y_i w.x_i and the products
// y_i g.x_i.
template <class Gradient> double spread_at(const svc_dual &dual, const instance_blocks &blocks,
                                           const double *w, const double *g, Gradient pg)
{
	return spread(blocks, [&](int i) {
		const feature_node *x = dual.prob.x[i];
		return pg(i, dual.y[i] * sparse_dot(w, x), dual.y[i] * sparse_dot(g, x));
	});
}

// Sets alpha_i to dual_of(i, y_i w.x_i), then w to sum_i alpha_i y_i x_i.
template <class Dual>
void settle(const svc_dual &dual, instance_blocks &blocks, Dual dual_of, double *alpha, double *w)
{
	const problem &prob = dual.prob;
	blocks.for_each([&](int b) {
		for (int i = blocks.begin(b); i < blocks.end(b); i++)
			alpha[i] = dual_of(i, dual.y[i] * sparse_dot(w, prob.x[i]));
	});
	blocks.sum_vectors(w, [&](int b, double *part) {
		std::fill(part, part + prob.n, 0.0);
		for (int i = blocks.begin(b); i < blocks.end(b); i++)
			if (alpha[i] != 0)
				sparse_axpy(alpha[i] * dual.y[i], prob.x[i], part);
	});
}

// Whether the duals alpha at w meet the rule: the spread of the projected
// gradients y_i w.x_i - 1 + D_i a_i on [0, U_i] is at most eps.
double final_spread(const svc_dual &dual, const instance_blocks &blocks, const double *alpha,
                    const double *w, bool l1_loss)
{
	return spread(blocks, [&](int i) {
		const double C = cost(dual, i);
		const double G = dual.y[i] * sparse_dot(w, dual.prob.x[i]) - 1 +
		                 (l1_loss ? 0 : 0.5 * alpha[i] / C);
		return projected_gradient(alpha[i], l1_loss ? C : INFINITY, G);
	});
}

} // namespace

bool l2loss_dual_finish(const svc_dual &dual, double eps, double *alpha, double *w,
                        task_context &task, std::atomic<long> *passes)
{
	const problem &prob = dual.prob;
	const std::vector<int> starts = block_starts(prob, true);
	instance_blocks blocks(starts, prob.n, task.pool, nullptr, task.stop);
	// Where the margin is below 1, a_i > 0 and the projected gradient is
	// -y_i g.x_i.  Half the tolerance, so that the rounding of w(a) does
	// not leave the duals just short of it.
	const end_rule met = [&](const double *at, const double *g) {
		return spread_at(dual, blocks, at, g, [](int, double margin, double product) {
			       return margin < 1 ? -product
			                         : projected_gradient(0, INFINITY,
			                                              margin - 1 - product);
		       }) <= eps / 2;
	};
	l2r_l2_svc_fun objective(&prob, dual.cost[2], dual.cost[0], starts, task.pool, nullptr,
	                         task.stop);
	// The trust-region method's own rule, relative to |grad f(0)|, is off
	// (tolerance 0): the spread ends the run.  Its lines are not the
	// dual's text.
	report quiet;
	task_context primal{task.random, quiet, task.pool, task.stop};
	const std::vector<double> from(w, w + prob.n);
	solver_start start;
	start.w = from.data();
	start.passes = passes;
	start.also = &met;
	solve_l2r_primal(objective, 0, primal_max_iter, primal, w, start);

	settle(
		dual, blocks,
		[&](int i, double margin) { return 2 * cost(dual, i) * std::max(0.0, 1 - margin); },
		alpha, w);
	return final_spread(dual, blocks, alpha, w, false) <= eps;
}

bool l1loss_dual_finish(const svc_dual &dual, double eps, int budget, double *alpha, double *w,
                        task_context &task, std::atomic<long> *passes)
{
	const problem &prob = dual.prob;
	const std::vector<int> starts = block_starts(prob, true);
	instance_blocks blocks(starts, prob.n, task.pool, nullptr, task.stop);
	std::vector<double> x(w, w + prob.n), from(prob.n);
	double spent = 0;
	bool within = true;
	// Each stage minimizes the hinge smoothed over a band mu, from the
	// last stage's minimizer, until the spread at its duals is at most
	// 1.25 mu; the last band, 0.4 eps, so meets eps / 2.
	for (int k = first_stage(eps); k >= 0 && within; k--) {
		const double mu = band(eps, k);
		l2r_smoothed_hinge_fun objective(&prob, dual.cost[2], dual.cost[0], mu, starts,
		                                 task.pool, task.stop);
		const auto dual_of = [&](int i, double margin) {
			return cost(dual, i) * objective.slope(margin);
		};
		const end_rule met = [&](const double *, const double *g) {
			spent++;
			within = spent + objective.passes() < budget;
			// The margins at the rule's point are those of its fun.
			return !within ||
			       spread(blocks, [&](int i) {
				       const double margin = objective.margin(i);
				       const double product = dual.y[i] * sparse_dot(g, prob.x[i]);
				       return projected_gradient(dual_of(i, margin), cost(dual, i),
				                                 margin - 1 - product);
			       }) <= 1.25 * mu;
		};
		report quiet;
		TRON optimizer(&objective, 0, primal_max_iter, quiet, task.stop, task.pool, &met);
		std::copy(x.begin(), x.end(), from.begin());
		optimizer.newton(x.data(), from.data());
		spent += objective.passes();
		// A stage cut short by the budget leaves the last stage's duals,
		// which a w far from the minimizer would make worse.
		if (within) {
			std::copy(x.begin(), x.end(), w);
			settle(dual, blocks, dual_of, alpha, w);
		}
	}
	if (passes)
		*passes += (long)std::ceil(spent);
	return within && final_spread(dual, blocks, alpha, w, true) <= eps;
}
