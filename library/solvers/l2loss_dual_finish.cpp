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

} // namespace

bool l2loss_dual_finish(const l2loss_dual &dual, double eps, double *alpha, double *w,
                        task_context &task, std::atomic<long> *passes)
{
	const problem &prob = dual.prob;
	const std::vector<int> starts = block_starts(prob, true);
	instance_blocks blocks(starts, prob.n, task.pool, nullptr, task.stop);
	// The spread of the duals a(w) at w(a) = w - g, from the margins y_i w.x_i
	// and the products y_i g.x_i: where the margin is below 1, a_i > 0 and
	// the projected gradient is -y_i g.x_i.  Half the tolerance, so that
	// the rounding of w(a) does not leave the duals just short of it.
	const end_rule met = [&](const double *at, const double *g) {
		return spread(blocks, [&](int i) {
			       const double margin = dual.y[i] * sparse_dot(at, prob.x[i]);
			       const double product = dual.y[i] * sparse_dot(g, prob.x[i]);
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

	blocks.for_each([&](int b) {
		for (int i = blocks.begin(b); i < blocks.end(b); i++) {
			const double margin = dual.y[i] * sparse_dot(w, prob.x[i]);
			alpha[i] = 2 * cost(dual, i) * std::max(0.0, 1 - margin);
		}
	});
	blocks.sum_vectors(w, [&](int b, double *part) {
		std::fill(part, part + prob.n, 0.0);
		for (int i = blocks.begin(b); i < blocks.end(b); i++)
			if (alpha[i] != 0)
				sparse_axpy(alpha[i] * dual.y[i], prob.x[i], part);
	});
	return spread(blocks, [&](int i) {
		       const double G = dual.y[i] * sparse_dot(w, prob.x[i]) - 1 +
		                        0.5 * alpha[i] / cost(dual, i);
		       return projected_gradient(alpha[i], INFINITY, G);
	       }) <= eps;
}
