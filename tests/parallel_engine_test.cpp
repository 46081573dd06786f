// The parallel engine: the same bits for every thread count, in training,
// cross-validation and the progress text, and the optimum of the serial
// engine within the solvers' tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/random_source.h"
#include "engine/report.h"
#include "engine/task.h"
#include "engine/thread_pool.h"
#include "fixtures.h"
#include "primal_objectives.h"
#include "solvers/dual_finish.h"
#include "solvers/instance_blocks.h"
#include "solvers/objective.h"

namespace {

const int thread_counts[] = {1, 2, 3, 8};

struct parallel_run {
	std::vector<double> w;
	std::string text;
};

parallel_run train_on(const problem &prob, const parameter &param, int nr_thread)
{
	const print_capture capture;
	const model_ptr m(train_parallel(&prob, &param, 1, nr_thread));
	return {{m->w, m->w + (size_t)weight_rows(m.get()) * weight_columns(m.get())},
	        print_capture::text()};
}

std::vector<int> validate_on(const problem &prob, const parameter &param, int nr_thread)
{
	const print_capture quiet;
	std::vector<int> target(prob.l);
	cross_validation_parallel(&prob, &param, 4, 1, nr_thread, target.data());
	return target;
}

// Five classes: more than two or three threads, fewer than eight.
TEST(ParallelEngine, SameWeightsTextAndFoldsForEveryThreadCount)
{
	const owned_problem p = owned_problem::random(200, 12, {5, 3, 1, 4, 2}, 21, 0.4, 1);
	for (int type = L2R_LR; type <= L1R_LR; type++) {
		SCOPED_TRACE("solver " + std::to_string(type));
		const parameter param = make_param(type, 1, 0.01);
		const parallel_run first = train_on(p.prob, param, 1);
		const std::vector<int> first_target = validate_on(p.prob, param, 1);
		EXPECT_NE(first.text, "");
		for (const int n : thread_counts) {
			SCOPED_TRACE(std::to_string(n) + " threads");
			const parallel_run run = train_on(p.prob, param, n);
			EXPECT_EQ(run.w, first.w);
			EXPECT_EQ(run.text, first.text);
			EXPECT_EQ(validate_on(p.prob, param, n), first_target);
		}
	}
}

// Training, and with folds the 4-fold cross-validation, of each type on
// 2, 3, 8 and 15 threads give the weights, the progress text and the
// out-of-fold labels of one thread.
void expect_the_same_for_every_thread_count(const problem &prob, std::initializer_list<int> types,
                                            double eps, double C = 1)
{
	for (const int type : types) {
		SCOPED_TRACE("solver " + std::to_string(type));
		const parameter param = make_param(type, C, eps);
		const parallel_run first = train_on(prob, param, 1);
		const std::vector<int> first_target = validate_on(prob, param, 1);
		for (const int n : {2, 3, 8, 15}) {
			SCOPED_TRACE(std::to_string(n) + " threads");
			const parallel_run run = train_on(prob, param, n);
			EXPECT_EQ(run.w, first.w);
			EXPECT_EQ(run.text, first.text);
			EXPECT_EQ(validate_on(prob, param, n), first_target);
		}
	}
}

// A two-class problem large enough for several blocks of sums, which the
// trust-region types spread over the threads: 4 blocks, so that 8 and 15
// threads form the sums over the columns.
owned_problem large_binary() { return owned_problem::random(6000, 60, {1, -1}, 5, 0.8); }

// Where the sums are split, the trust-region types precondition CG with
// the Hessian's diagonal; the folds of cross-validation (3/4 of the data)
// are split too.
TEST(ParallelEngine, TrustRegionSumsOverSeveralBlocksHaveTheSameBitsForEveryThreadCount)
{
	const owned_problem p = large_binary();
	ASSERT_GE(block_starts(p.prob, true).size(), 4u);
	expect_the_same_for_every_thread_count(p.prob, {L2R_LR, L2R_L2LOSS_SVC}, 0.001);
}

// Many features and few non-zeros, as in text: 2 blocks, whose sums run
// over the columns from 3 threads on.
TEST(ParallelEngine, TrustRegionTypesWithManyFeaturesHaveTheSameBitsForEveryThreadCount)
{
	const owned_problem p = owned_problem::sparse_random(4000, 9000, 40, 11);
	ASSERT_EQ(block_starts(p.prob, true).size(), 3u);
	expect_the_same_for_every_thread_count(p.prob, {L2R_LR, L2R_L2LOSS_SVC}, 0.001);
}

// Columns of at least 32 x 128 entries, whose coordinate steps types 5 and
// 6 split over the instance blocks.
owned_problem long_columns() { return owned_problem::random(5000, 8, {1, -1}, 13, 0.9, 1); }

TEST(ParallelEngine, L1TypesOnLongColumnsHaveTheSameBitsForEveryThreadCount)
{
	const owned_problem p = long_columns();
	expect_the_same_for_every_thread_count(p.prob, {L1R_L2LOSS_SVC, L1R_LR}, 0.01);
}

// The objective of a two-class model, its first label as +1.
double model_objective(int type, const problem &prob, double C, const model &m)
{
	std::vector<int> y(prob.y, prob.y + prob.l);
	for (int &label : y)
		label = label == m.label[0] ? +1 : -1;
	problem relabelled = prob;
	relabelled.y = y.data();
	return primal_objective(type, relabelled, C, m);
}

// The models of both engines (the parallel one on 3 threads) at tolerance
// 1e-5 end within 1e-6 of the optimum, a serial run to optimum_eps, and of
// each other; the weights of both are returned.
std::pair<std::vector<double>, std::vector<double>>
expect_both_engines_at_the_optimum(const problem &prob, int type, double optimum_eps)
{
	parameter param = make_param(type, 0.5, 1e-5);
	const print_capture quiet;
	const model_ptr serial(train_seeded(&prob, &param, 1));
	const model_ptr parallel(train_parallel(&prob, &param, 1, 3));
	param.eps = optimum_eps;
	const model_ptr optimum(train_seeded(&prob, &param, 1));
	const double f_serial = model_objective(type, prob, param.C, *serial);
	const double f_parallel = model_objective(type, prob, param.C, *parallel);
	const double f_optimum = model_objective(type, prob, param.C, *optimum);
	EXPECT_NEAR(f_serial, f_optimum, 1e-6 * f_optimum);
	EXPECT_NEAR(f_parallel, f_optimum, 1e-6 * f_optimum);
	EXPECT_NEAR(f_parallel, f_serial, 1e-6 * f_serial);
	return {std::vector<double>(serial->w, serial->w + prob.n),
	        std::vector<double>(parallel->w, parallel->w + prob.n)};
}

// At a tight tolerance the serial engine's CG and the parallel engine's
// preconditioned one end within 1e-6 of the optimum (a run to 1e-10), on
// data of several blocks, by other steps.
TEST(ParallelEngine, PreconditionedTrustRegionReachesTheSerialOptimum)
{
	const owned_problem p = large_binary();
	for (const int type : {L2R_LR, L2R_L2LOSS_SVC}) {
		SCOPED_TRACE("solver " + std::to_string(type));
		const auto [serial, parallel] =
			expect_both_engines_at_the_optimum(p.prob, type, 1e-10);
		EXPECT_NE(parallel, serial);
	}
}

// Split over the instance blocks, the L1 types' steps end within 1e-6 of
// the optimum at a tight tolerance, as the serial engine's do.
TEST(ParallelEngine, L1TypesOnLongColumnsReachTheSerialOptimum)
{
	const owned_problem p = long_columns();
	for (const int type : {L1R_L2LOSS_SVC, L1R_LR}) {
		SCOPED_TRACE("solver " + std::to_string(type));
		expect_both_engines_at_the_optimum(p.prob, type, 1e-9);
	}
}

// Two overlapping classes, on which the L2-loss dual's passes converge
// slowly, the more so the larger C: at C = 2 the serial engine needs more
// than the parallel engine's first 50 passes at a tight tolerance, at
// C = 8 more than its limit of 1000; either way the parallel engine turns
// to the primal.
owned_problem slow_dual() { return owned_problem::random(3000, 30, {1, -1}, 7, 0.8, 1); }

struct dual_run {
	model_ptr m;
	std::string text;
};

dual_run train_dual(const problem &prob, const parameter &param, int nr_thread)
{
	const print_capture capture;
	model_ptr m(nr_thread == 0 ? train_seeded(&prob, &param, 1)
	                           : train_parallel(&prob, &param, 1, nr_thread));
	return {std::move(m), print_capture::text()};
}

bool warned(const dual_run &run) { return run.text.find("WARNING") != std::string::npos; }

// The passes a run's text reports, "#iter = N".
int reported_passes(const std::string &text)
{
	const size_t at = text.find("#iter = ");
	return at == std::string::npos ? -1 : std::stoi(text.substr(at + 8));
}

// Many features and few non-zeros, as in text: the passes' violations
// fall fast, and at 1e-8 the serial engine needs 57 of them, so the
// parallel engine turns to the primal after its first 50.
owned_problem steady_dual() { return owned_problem::sparse_random(4000, 9000, 40, 11); }

// Where the serial engine meets the tolerance, the parallel engine meets it
// too, and where the serial engine runs into its limit, the parallel
// engine's Newton steps on the primal still meet it: without the limit's
// warning, within 1e-6 of the primal's optimum (the trust-region method to
// 1e-10).  On every case the parallel engine has turned to the primal:
// more than 50 passes, its evaluations and products among them.
TEST(ParallelEngine, L2LossDualFinishedByThePrimalReachesTheOptimum)
{
	struct dual_case {
		owned_problem data;
		double C, eps;
		bool serial_limit;
	};
	const dual_case cases[] = {{slow_dual(), 2, 1e-4, false},
	                           {slow_dual(), 8, 1e-4, true},
	                           {steady_dual(), 1, 1e-8, false}};
	for (const dual_case &c : cases) {
		SCOPED_TRACE("C = " + std::to_string(c.C) + ", eps " + std::to_string(c.eps));
		const problem &prob = c.data.prob;
		const parameter param = make_param(L2R_L2LOSS_SVC_DUAL, c.C, c.eps);
		const dual_run serial = train_dual(prob, param, 0);
		const dual_run parallel = train_dual(prob, param, 3);
		const dual_run optimum =
			train_dual(prob, make_param(L2R_L2LOSS_SVC, c.C, 1e-10), 0);
		EXPECT_EQ(warned(serial), c.serial_limit) << serial.text;
		EXPECT_FALSE(warned(parallel)) << parallel.text;
		EXPECT_GT(reported_passes(parallel.text), 50);
		const double f = model_objective(L2R_L2LOSS_SVC, prob, c.C, *optimum.m);
		EXPECT_NEAR(model_objective(L2R_L2LOSS_SVC, prob, c.C, *parallel.m), f, 1e-6 * f);
		if (!c.serial_limit) {
			EXPECT_NEAR(model_objective(L2R_L2LOSS_SVC, prob, c.C, *serial.m), f,
			            1e-6 * f);
		}
	}
}

// Turned to the primal after 4 stalling passes (C = 8, where the passes
// alone would run into the limit as the serial engine's do) and after 50
// steady ones, the weights are the same for every thread count, in
// training and in every fold.
TEST(ParallelEngine, L2LossDualFinishedByThePrimalHasTheSameBitsForEveryThreadCount)
{
	const owned_problem slow = slow_dual();
	const parameter param = make_param(L2R_L2LOSS_SVC_DUAL, 8, 0.001);
	ASSERT_TRUE(warned(train_dual(slow.prob, param, 0)));
	ASSERT_FALSE(warned(train_dual(slow.prob, param, 1)));
	expect_the_same_for_every_thread_count(slow.prob, {L2R_L2LOSS_SVC_DUAL}, param.eps,
	                                       param.C);
	const owned_problem steady = steady_dual();
	ASSERT_GT(
		reported_passes(
			train_dual(steady.prob, make_param(L2R_L2LOSS_SVC_DUAL, 1, 1e-8), 1).text),
		50);
	expect_the_same_for_every_thread_count(steady.prob, {L2R_L2LOSS_SVC_DUAL}, 1e-8);
}

// The dual objective a run's text reports, "Objective value = v".
double reported_objective(const std::string &text)
{
	const size_t at = text.find("Objective value = ");
	return at == std::string::npos ? NAN : std::stod(text.substr(at + 18));
}

// The hinge's dual on the slowly converging fixture: at C = 0.5 both
// engines meet 1e-4, at C = 2 only the parallel engine's smoothed primal
// does, the serial engine's passes running into their limit.  The optimum
// is a parallel run to 1e-6, certified by its duality gap: its primal
// objective is within 1e-7 of its dual's (as far as the text's six
// decimals tell).  Against it, the parallel engine's dual objective is
// within 1e-6, and its primal one no further than the serial engine's
// where that one converged, within 1e-5 where it did not (the serial
// engine's ends 2e-4 away).
TEST(ParallelEngine, L1LossDualFinishedBySmoothedPrimalReachesTheOptimum)
{
	const owned_problem p = slow_dual();
	for (const double C : {0.5, 2.0}) {
		SCOPED_TRACE("C = " + std::to_string(C));
		const auto primal = [&](const dual_run &run) {
			return model_objective(L2R_L1LOSS_SVC_DUAL, p.prob, C, *run.m);
		};
		const dual_run optimum =
			train_dual(p.prob, make_param(L2R_L1LOSS_SVC_DUAL, C, 1e-6), 3);
		const double P = primal(optimum), D = -reported_objective(optimum.text);
		ASSERT_FALSE(warned(optimum)) << optimum.text;
		ASSERT_NEAR(P, D, 1e-7 * P);

		const parameter param = make_param(L2R_L1LOSS_SVC_DUAL, C, 1e-4);
		const dual_run serial = train_dual(p.prob, param, 0);
		const dual_run parallel = train_dual(p.prob, param, 3);
		EXPECT_EQ(warned(serial), C == 2.0) << serial.text;
		EXPECT_FALSE(warned(parallel)) << parallel.text;
		EXPECT_NEAR(-reported_objective(parallel.text), D, 1e-6 * D);
		if (!warned(serial)) {
			EXPECT_NEAR(-reported_objective(serial.text), D, 1e-6 * D);
			EXPECT_LE(primal(parallel) - P, std::max(primal(serial) - P, 1e-6 * P));
		} else {
			EXPECT_LT(primal(parallel) - P, 1e-5 * P);
		}
	}
}

// A finish whose passes run out inside its first stage leaves the duals
// and w it was handed: the duals of a point short of the smoothed
// minimizer would be worse.  Budgets from the first look at the rule to
// some Newton steps.
TEST(DualFinish, CutShortInItsFirstStageLeavesTheDualsItWasGiven)
{
	const owned_problem p = slow_dual();
	const problem &prob = p.prob;
	std::vector<signed char> y(prob.y, prob.y + prob.l);
	const double cost[3] = {2, 0, 2};
	const svc_dual dual{prob, y.data(), cost};
	thread_pool pool(3);
	random_source random(1);
	report out;
	task_context task{random, out, &pool};
	for (const int budget : {3, 8, 20}) {
		SCOPED_TRACE("budget " + std::to_string(budget));
		std::vector<double> alpha(prob.l, 0.0), w(prob.n, 0.0);
		EXPECT_FALSE(l1loss_dual_finish(dual, 0.1, budget, alpha.data(), w.data(), task,
		                                nullptr));
		EXPECT_EQ(alpha, std::vector<double>(prob.l, 0.0));
		EXPECT_EQ(w, std::vector<double>(prob.n, 0.0));
	}
}

// Where the hinge's dual turns to the smoothed primal, over several
// instance blocks and a band cut into many pieces, the weights are the
// same for every thread count, in training and in every fold.
TEST(ParallelEngine, L1LossDualFinishedBySmoothedPrimalHasTheSameBitsForEveryThreadCount)
{
	const owned_problem slow = owned_problem::random(8000, 30, {1, -1}, 7, 0.8, 1);
	ASSERT_GE(block_starts(slow.prob, true).size(), 3u);
	const parameter param = make_param(L2R_L1LOSS_SVC_DUAL, 2, 0.01);
	ASSERT_TRUE(warned(train_dual(slow.prob, param, 0)));
	ASSERT_FALSE(warned(train_dual(slow.prob, param, 1)));
	expect_the_same_for_every_thread_count(slow.prob, {L2R_L1LOSS_SVC_DUAL}, param.eps,
	                                       param.C);
}

// The diagonal that a split objective offers is that of its Hessian at the
// latest gradient, e_j^T H e_j for every j, with the regularization (none
// on type 0's last variable) and, for type 2, over the instances whose
// margin is below 1 only.  One block, with or without a pool, offers none.
std::vector<double> diagonal_point(int n)
{
	std::vector<double> w(n);
	for (int j = 0; j < n; j++)
		w[j] = std::sin(j + 1.0);
	return w;
}

template <class objective> void expect_hessian_diagonal(const problem &prob)
{
	thread_pool pool(3);
	objective split(&prob, 1, 2, block_starts(prob, true), &pool);
	objective whole(&prob, 1, 2, {}, &pool);
	objective serial(&prob, 1, 2);
	const int n = prob.n;
	const std::vector<double> w = diagonal_point(n);
	std::vector<double> g(n), e(n, 0.0), He(n);
	for (objective *o : {&split, &whole, &serial}) {
		o->fun(w.data());
		o->grad(w.data(), g.data());
	}
	EXPECT_EQ(whole.hessian_diagonal(), nullptr);
	EXPECT_EQ(serial.hessian_diagonal(), nullptr);
	const double *const diag = split.hessian_diagonal();
	ASSERT_NE(diag, nullptr);
	for (int j = 0; j < n; j++) {
		e[j] = 1;
		serial.Hv(e.data(), He.data());
		e[j] = 0;
		EXPECT_NEAR(diag[j], He[j], 1e-12 * He[j]) << j;
	}
}

TEST(InstanceBlocks, SplitObjectivesOfferTheHessiansDiagonal)
{
	const owned_problem p = large_binary();
	ASSERT_GE(block_starts(p.prob, true).size(), 3u);
	const std::vector<double> w = diagonal_point(p.prob.n);
	int below = 0;
	for (int i = 0; i < p.prob.l; i++)
		below += p.prob.y[i] * row_dot(w, p.prob.x[i]) < 1;
	ASSERT_GT(below, p.prob.l / 10);
	ASSERT_LT(below, p.prob.l - p.prob.l / 10);
	expect_hessian_diagonal<l2r_lr_fun>(p.prob);
	expect_hessian_diagonal<l2r_l2_svc_fun>(p.prob);
}

// On data of one block the trust-region types sum as the serial engine
// does, so both engines give the same bits.
TEST(ParallelEngine, TrustRegionTypesOnOneBlockMatchTheSerialEngine)
{
	const owned_problem p = owned_problem::random(150, 10, {2, 7, 9}, 4, 0.5, 1);
	ASSERT_EQ(block_starts(p.prob, true).size(), 2u);
	for (const int type : {L2R_LR, L2R_L2LOSS_SVC}) {
		const parameter param = make_param(type, 1, 0.01);
		const print_capture quiet;
		const model_ptr serial(train_seeded(&p.prob, &param, 1));
		const std::vector<double> w(serial->w, serial->w + (size_t)p.prob.n * 3);
		EXPECT_EQ(train_on(p.prob, param, 3).w, w) << "solver " << type;
	}
}

TEST(ParallelEngine, ReachesTheOptimumOfTheSerialEngine)
{
	const owned_problem p = owned_problem::random(400, 15, {1, -1}, 8, 0.4, 1);
	for (const int type : {L2R_LR, L2R_L2LOSS_SVC_DUAL, L2R_L2LOSS_SVC, L2R_L1LOSS_SVC_DUAL,
	                       L1R_L2LOSS_SVC, L1R_LR}) {
		SCOPED_TRACE("solver " + std::to_string(type));
		const parameter param = make_param(type, 0.5, 1e-5);
		const print_capture quiet;
		const model_ptr serial(train_seeded(&p.prob, &param, 1));
		const model_ptr parallel(train_parallel(&p.prob, &param, 1, 4));
		const double f_serial = primal_objective(type, p.prob, param.C, *serial);
		const double f_parallel = primal_objective(type, p.prob, param.C, *parallel);
		EXPECT_NEAR(f_parallel, f_serial, 1e-4 * f_serial);
	}
}

// The blocked sums are the one-block sums added in another order: equal to
// rounding.
TEST(InstanceBlocks, BlockedObjectiveAgreesWithOneBlockToRounding)
{
	const owned_problem p = large_binary();
	thread_pool pool(4);
	l2r_lr_fun whole(&p.prob, 1, 2);
	l2r_lr_fun blocked(&p.prob, 1, 2, block_starts(p.prob, true), &pool);
	std::vector<double> w(p.prob.n), s(p.prob.n);
	for (int j = 0; j < p.prob.n; j++) {
		w[j] = 0.01 * std::sin(j + 1.0);
		s[j] = std::cos(3.0 * j);
	}
	EXPECT_NEAR(blocked.fun(w.data()), whole.fun(w.data()), 1e-12 * whole.fun(w.data()));
	std::vector<double> g1(p.prob.n), g2(p.prob.n), h1(p.prob.n), h2(p.prob.n);
	whole.grad(w.data(), g1.data());
	blocked.grad(w.data(), g2.data());
	whole.Hv(s.data(), h1.data());
	blocked.Hv(s.data(), h2.data());
	for (int j = 0; j < p.prob.n; j++) {
		EXPECT_NEAR(g2[j], g1[j], 1e-10 * (1 + std::fabs(g1[j]))) << j;
		EXPECT_NEAR(h2[j], h1[j], 1e-10 * (1 + std::fabs(h1[j]))) << j;
	}
}

// Over the columns the objectives form the row blocks' sums with their
// bits, on pools of any size: the values, gradients, diagonals and
// products, with instances of curvature 0 (type 2's outside the margin)
// and features missing from some blocks (the fixture's last two columns
// only in its first and last instances).
template <class objective> void expect_column_sums_of_rows(const problem &prob)
{
	const std::vector<int> starts = block_starts(prob, true);
	const feature_columns columns(prob, nonzeros_before(prob), nullptr);
	const int n = prob.n;
	const std::vector<double> w = diagonal_point(n);
	std::vector<double> s(n);
	for (int j = 0; j < n; j++)
		s[j] = std::cos(3.0 * j);
	thread_pool one(1);
	objective rows(&prob, 1, 2, starts, &one);
	std::vector<double> g(n), h(n);
	const double f = rows.fun(w.data());
	rows.grad(w.data(), g.data());
	rows.Hv(s.data(), h.data());
	const std::vector<double> diag(rows.hessian_diagonal(), rows.hessian_diagonal() + n);
	for (const int threads : {1, 3, 15}) {
		SCOPED_TRACE(std::to_string(threads) + " threads");
		thread_pool pool(threads);
		const feature_columns formed_on_pool(prob, nonzeros_before(prob), &pool);
		objective by_columns(&prob, 1, 2, starts, &pool, nullptr, nullptr,
		                     threads == 3 ? &formed_on_pool : &columns);
		std::vector<double> g2(n), h2(n);
		EXPECT_EQ(by_columns.fun(w.data()), f);
		by_columns.grad(w.data(), g2.data());
		by_columns.Hv(s.data(), h2.data());
		EXPECT_EQ(g2, g);
		EXPECT_EQ(h2, h);
		ASSERT_NE(by_columns.hessian_diagonal(), nullptr);
		EXPECT_EQ(std::vector<double>(by_columns.hessian_diagonal(),
		                              by_columns.hessian_diagonal() + n),
		          diag);
	}
}

// large_binary with three features more: one in its first and last
// instances only, one in its last only, one in none.
owned_problem with_sparse_columns()
{
	const owned_problem p = large_binary();
	const int l = p.prob.l, n = p.prob.n;
	std::vector<std::vector<double>> dense(l, std::vector<double>(n + 3, 0.0));
	for (int i = 0; i < l; i++)
		for (const feature_node *x = p.prob.x[i]; x->index != -1; x++)
			dense[i][x->index - 1] = x->value;
	dense[0][n] = 0.5;
	dense[l - 1][n] = -0.25;
	dense[l - 1][n + 1] = 2;
	return owned_problem(dense, p.y);
}

TEST(ColumnSums, FormTheSumsOfTheRowBlocksBitForBit)
{
	const owned_problem p = with_sparse_columns();
	ASSERT_GE(block_starts(p.prob, true).size(), 4u);
	expect_column_sums_of_rows<l2r_lr_fun>(p.prob);
	expect_column_sums_of_rows<l2r_l2_svc_fun>(p.prob);
}

TEST(InstanceBlocks, CutsAtEqualShareOfNonZerosIndependentOfThreads)
{
	const owned_problem p = large_binary();
	const std::vector<int> starts = block_starts(p.prob, true);
	EXPECT_EQ(starts.front(), 0);
	EXPECT_EQ(starts.back(), p.prob.l);
	EXPECT_LE(starts.size(), 65u);
	EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()));
	EXPECT_EQ(block_starts(p.prob, false), (std::vector<int>{0, p.prob.l}));
	const owned_problem tiny = owned_problem::random(10, 5, {1, -1}, 2);
	EXPECT_EQ(block_starts(tiny.prob, true), (std::vector<int>{0, 10}));
}

} // namespace
