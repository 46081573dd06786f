#include "solvers/l2loss_dual_finish.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "solvers/instance_blocks.h"
#include "solvers/objective.h"
#include "solvers/solvers.h"
#include "solvers/sparse_row.h"

namespace {

double cost(const l2loss_dual &dual, int i) { return dual.cost[dual.y[i] + 1]; }

// v <- the sum over the instances of c(i) y_i x_i, over the blocks in
// block order.
template <class Coefficient>
void combine(instance_blocks &blocks, const l2loss_dual &dual, double *v, Coefficient c)
{
	blocks.sum_vectors(v, [&](int b, double *part) {
		std::fill(part, part + dual.prob.n, 0.0);
		for (int i = blocks.begin(b); i < blocks.end(b); i++) {
			const double a = c(i);
			if (a != 0)
				sparse_axpy(a * dual.y[i], dual.prob.x[i], part);
		}
	});
}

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

// The dual's projected gradient at a in [0, inf) for the gradient G.
double projected(double a, double G) { return a == 0 ? std::min(G, 0.0) : G; }

} // namespace

bool l2loss_dual_finish(const l2loss_dual &dual, double eps, double *alpha, double *w,
                        task_context &task, std::atomic<long> *passes)
{
	const problem &prob = dual.prob;
	const std::vector<int> starts = block_starts(prob, true);
	instance_blocks blocks(starts, prob.n, task.pool, nullptr, task.stop);
	// The primal's rule is relative to |grad f(0)|, grad f(0) =
	// -2 sum_i C_i y_i x_i, with f(0) = sum_i C_i.
	std::vector<double> g0(prob.n);
	combine(blocks, dual, g0.data(), [&](int i) { return -2 * cost(dual, i); });
	objective_values origin{0, 0};
	for (int i = 0; i < prob.l; i++)
		origin.f += cost(dual, i);
	for (const double g : g0)
		origin.gnorm += g * g;
	origin.gnorm = std::sqrt(origin.gnorm);
	if (!(origin.gnorm > 0 && dual.largest_sq_norm > 0))
		return false;
	const double tol = eps / (2 * std::sqrt(dual.largest_sq_norm) * origin.gnorm);

	// The spread of the duals a(w) at w(a) = w - g, from the margins y_i w.x_i
	// and the products y_i g.x_i: where the margin is below 1, a_i > 0 and
	// the projected gradient is -y_i g.x_i.  Half the tolerance, so that
	// the rounding of w(a) does not leave the duals just short of it.
	const end_rule met = [&](const double *at, const double *g) {
		return spread(blocks, [&](int i) {
			       const double margin = dual.y[i] * sparse_dot(at, prob.x[i]);
			       const double product = dual.y[i] * sparse_dot(g, prob.x[i]);
			       return margin < 1 ? -product : projected(0, margin - 1 - product);
		       }) <= eps / 2;
	};
	l2r_l2_svc_fun objective(&prob, dual.cost[2], dual.cost[0], starts, task.pool, nullptr,
	                         task.stop);
	// The Newton steps' lines are not the dual's text.
	report quiet;
	task_context primal{task.random, quiet, task.pool, task.stop};
	const std::vector<double> from(w, w + prob.n);
	solver_start start;
	start.w = from.data();
	start.origin = &origin;
	start.passes = passes;
	start.also = &met;
	solve_l2r_primal(objective, tol, primal_max_iter, primal, w, start);

	blocks.for_each([&](int b) {
		for (int i = blocks.begin(b); i < blocks.end(b); i++) {
			const double margin = dual.y[i] * sparse_dot(w, prob.x[i]);
			alpha[i] = 2 * cost(dual, i) * std::max(0.0, 1 - margin);
		}
	});
	combine(blocks, dual, w, [&](int i) { return alpha[i]; });
	return spread(blocks, [&](int i) {
		       const double G = dual.y[i] * sparse_dot(w, prob.x[i]) - 1 +
		                        0.5 * alpha[i] / cost(dual, i);
		       return projected(alpha[i], G);
	       }) <= eps;
}
