// Dual coordinate descent for L1- and L2-loss SVC (solver types 1 and 3).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fixtures.h"
#include "serial_task.h"
#include "solvers/solvers.h"

namespace {

struct dual_run {
	std::vector<double> w;
	std::string text;
};

dual_run solve(const problem &prob, int type, double eps, double cost_pos, double cost_neg)
{
	dual_run r{std::vector<double>(prob.n), {}};
	print_capture capture;
	srand(1);
	serial_task task;
	solve_l2r_l1l2_svc(&prob, r.w.data(), eps, cost_pos, cost_neg, type, task.context);
	r.text = capture.text();
	return r;
}

double printed(const std::string &text, const char *key)
{
	const size_t at = text.find(key);
	EXPECT_NE(at, std::string::npos) << key;
	return at == std::string::npos ? NAN : atof(text.c_str() + at + strlen(key));
}

// 0.5 |w|^2 + sum_i C_i loss(1 - y_i w.x_i), with the hinge or its square.
double primal_objective(const problem &prob, const std::vector<double> &w, int type,
                        double cost_pos, double cost_neg)
{
	double f = 0;
	for (double wj : w)
		f += 0.5 * wj * wj;
	for (int i = 0; i < prob.l; i++) {
		const int y = prob.y[i] > 0 ? 1 : -1;
		const double slack = std::max(0.0, 1 - y * row_dot(w, prob.x[i]));
		const double C = y > 0 ? cost_pos : cost_neg;
		f += C * (type == L2R_L1LOSS_SVC_DUAL ? slack : slack * slack);
	}
	return f;
}

// At the optimum the primal objective of w equals minus the dual objective
// f(alpha) that the solver reports; a feasible alpha can only give less.
TEST(DualSvc, ReachesZeroDualityGapForBothLosses)
{
	const owned_problem noisy = owned_problem::random(60, 8, {1, -1}, 7, 0.5, 1);
	owned_problem with_empty_row({{0.5, -1}, {0, 0}, {-1, 2}, {2, 0.5}, {0.3, 0.3}},
	                             {1, -1, -1, 1, -1});
	for (int type : {L2R_L2LOSS_SVC_DUAL, L2R_L1LOSS_SVC_DUAL})
		for (const problem *prob :
		     std::initializer_list<const problem *>{&noisy.prob, &with_empty_row.prob})
			for (const auto &costs :
			     {std::make_pair(1.0, 1.0), std::make_pair(2.0, 0.5)}) {
				const dual_run r =
					solve(*prob, type, 1e-7, costs.first, costs.second);
				const double dual = printed(r.text, "Objective value = ");
				const double primal = primal_objective(*prob, r.w, type,
				                                       costs.first, costs.second);
				EXPECT_NEAR(primal, -dual, 1e-5 * std::max(1.0, primal))
					<< "type " << type << " l " << prob->l << " C "
					<< costs.first;
				EXPECT_EQ(r.text.find("WARNING"), std::string::npos);
			}
}

TEST(DualSvc, EmptyRowUnderL1LossSitsAtItsBound)
{
	// Q_ii = 0: the step is +inf, clamped to C, and w stays as it was, so
	// the row joins the one support vector of the other class.
	owned_problem p({{0, 0}, {5, 0}}, {1, -1});
	const dual_run r = solve(p.prob, L2R_L1LOSS_SVC_DUAL, 1e-6, 3, 1);
	EXPECT_EQ(printed(r.text, "nSV = "), 2);
	EXPECT_NEAR(r.w[0], -0.2, 1e-6);
	EXPECT_TRUE(std::isfinite(r.w[0]));
	EXPECT_NEAR(primal_objective(p.prob, r.w, L2R_L1LOSS_SVC_DUAL, 3, 1),
	            -printed(r.text, "Objective value = "), 1e-5);
}

TEST(DualSvc, NoInstancesStopsAfterOnePass)
{
	owned_problem p({}, {});
	const dual_run r = solve(p.prob, L2R_L2LOSS_SVC_DUAL, 0.1, 1, 1);
	EXPECT_EQ(r.text,
	          "\noptimization finished, #iter = 1\nObjective value = 0.000000\nnSV = 0\n");
}

TEST(DualSvc, PassLimitPrintsMarksAndTheWarning)
{
	// A negative tolerance can never be met, so the run stops at the limit.
	const owned_problem p = owned_problem::random(20, 4, {1, -1}, 3);
	const dual_run r = solve(p.prob, L2R_L1LOSS_SVC_DUAL, -1, 1, 1);
	const size_t finished = r.text.find("\noptimization finished, #iter = 1000\n");
	ASSERT_NE(finished, std::string::npos) << r.text.substr(0, 200);
	const std::string marks = r.text.substr(0, finished);
	EXPECT_EQ(std::count(marks.begin(), marks.end(), '.'), 100);
	EXPECT_EQ(marks.find_first_not_of(".*"), std::string::npos);
	EXPECT_NE(r.text.find("\nWARNING: reaching max number of iterations\nUsing -s 2 may be "
	                      "faster (also see FAQ)\n\nObjective value = "),
	          std::string::npos);
}

TEST(DualSvc, ShrinkingConvergenceRestartsOnTheWholeSet)
{
	// Many instances far outside the margin get shrunk; convergence on the
	// shrunk set is marked "*" and followed by at least one more pass.
	const owned_problem p = owned_problem::random(300, 10, {1, -1}, 11, 0.3);
	const dual_run r = solve(p.prob, L2R_L1LOSS_SVC_DUAL, 0.1, 1, 1);
	const size_t finished = r.text.find("\noptimization finished, #iter = ");
	ASSERT_NE(finished, std::string::npos);
	EXPECT_NE(r.text.substr(0, finished).find('*'), std::string::npos) << r.text;
}

TEST(DualSvc, IdenticalCallsAfterTheSameSeedGiveIdenticalWeights)
{
	const owned_problem p = owned_problem::random(80, 6, {1, -1}, 5);
	for (int type : {L2R_L2LOSS_SVC_DUAL, L2R_L1LOSS_SVC_DUAL}) {
		const dual_run a = solve(p.prob, type, 0.1, 1, 1);
		const dual_run b = solve(p.prob, type, 0.1, 1, 1);
		EXPECT_EQ(a.w, b.w);
		EXPECT_EQ(a.text, b.text);
	}
}

} // namespace
