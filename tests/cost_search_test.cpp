// The cross-validated searches for C: the best step is the best of its own
// path, the steps are the cross-validations of a cold grid instance for
// instance, the results do not depend on the thread count, the start is
// where the models stop changing with C; the cheaper search's path counts
// the solvers' passes and its model is the one trained at its best C.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"
#include "training/cost_search.h"

namespace {

const int all_types[] = {L2R_LR,   L2R_L2LOSS_SVC_DUAL, L2R_L2LOSS_SVC, L2R_L1LOSS_SVC_DUAL,
                         MCSVM_CS, L1R_L2LOSS_SVC,      L1R_LR};

struct search_result {
	std::vector<double> C, accuracy;
	double best_C, best_accuracy;
};

search_result run_search(const problem &prob, const parameter &param, double start_C, int nr_thread)
{
	search_result r;
	double *path = nullptr;
	const print_capture quiet;
	const int steps = cost_search(&prob, &param, 5, start_C, 1, nr_thread, &r.best_C,
	                              &r.best_accuracy, &path);
	for (int s = 0; s < steps; s++) {
		r.C.push_back(path[2 * s]);
		r.accuracy.push_back(path[2 * s + 1]);
	}
	free(path);
	return r;
}

// The steps and every step's out-of-fold labels.
struct observed_search {
	std::vector<search_step> path;
	std::vector<std::vector<int>> targets;
};

// Either search: the doubling one of cost_search or the cheaper one of
// cost_search_model.
using search_function = decltype(&search_cost);
const search_function both_searches[] = {search_cost, search_cost_refined};

observed_search observe_search(const problem &prob, const parameter &param, int nr_thread,
                               search_function search = search_cost, bool carry_origins = true)
{
	observed_search r;
	report quiet([](const char *) {});
	engine_choice engines(1, nr_thread);
	r.path = search(
		prob, param, 5, cost_search_start(&prob, &param), engines, quiet,
		[&](double, const std::vector<int> &target) { r.targets.push_back(target); },
		carry_origins);
	return r;
}

// What cost_search_model answers.
struct model_search {
	std::vector<search_step> path;
	double best_C, best_accuracy;
	model_ptr m;
};

model_search run_model_search(const problem &prob, const parameter &param, double start_C,
                              int nr_thread)
{
	model_search r;
	double *path = nullptr;
	model *m = nullptr;
	const print_capture quiet;
	const int steps = cost_search_model(&prob, &param, 5, start_C, 1, nr_thread, &r.best_C,
	                                    &r.best_accuracy, &path, &m);
	r.m.reset(m);
	for (int s = 0; s < steps; s++)
		r.path.push_back({path[3 * s], path[3 * s + 1], (long)path[3 * s + 2]});
	free(path);
	return r;
}

// The number after every "#iter = " of a progress text.
long printed_passes(const std::string &text)
{
	const std::string mark = "#iter = ";
	long sum = 0;
	for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
		sum += std::stol(text.substr(at + mark.size()));
	return sum;
}

double default_eps(int type)
{
	return type == L2R_L2LOSS_SVC_DUAL || type == L2R_L1LOSS_SVC_DUAL || type == MCSVM_CS
	               ? 0.1
	               : 0.01;
}

TEST(CostSearch, BestIsTheFirstHighestOfItsOwnDoublingPath)
{
	const owned_problem noisy = owned_problem::random(90, 12, {1, 2, 3}, 11, 0.4, 1);
	// Every model above some C separates these, so the highest accuracy
	// comes back at many C and the first must be chosen.
	const owned_problem separable({{2, 0},
	                               {1.5, 0.5},
	                               {3, -1},
	                               {2.5, 1},
	                               {-2, 0},
	                               {-1.5, 0.5},
	                               {-3, -1},
	                               {-2.5, 1},
	                               {1.8, 0.2},
	                               {-1.8, -0.2}},
	                              {1, 1, 1, 1, -1, -1, -1, -1, 1, -1}, 1);
	for (const owned_problem *p : {&noisy, &separable})
		for (const int type : all_types) {
			SCOPED_TRACE("solver " + std::to_string(type));
			const parameter param = make_param(type, 1, default_eps(type));
			const search_result r = run_search(p->prob, param, 0, 0);
			ASSERT_FALSE(r.C.empty());
			EXPECT_EQ(r.C[0], cost_search_start(&p->prob, &param));
			size_t best = 0;
			for (size_t s = 0; s < r.C.size(); s++) {
				if (s > 0) {
					EXPECT_EQ(r.C[s], 2 * r.C[s - 1]);
				}
				EXPECT_LE(r.C[s], 1024);
				if (r.accuracy[s] > r.accuracy[best])
					best = s;
			}
			EXPECT_EQ(r.best_C, r.C[best]);
			EXPECT_EQ(r.best_accuracy, r.accuracy[best]);
		}
}

// Tight tolerances put warm and cold solutions so close that no
// prediction differs, while the accuracies move from C to C.  The cheaper
// search also steps to Cs where a cold solver stops at its pass limit
// short of the tolerance (type 5 at C = 8 here): there warm and cold stop
// at different points, and the step is not compared.
TEST(CostSearch, EveryStepPredictsAsAColdCrossValidationAtItsC)
{
	const owned_problem p = owned_problem::random(90, 40, {1, 2, 3}, 21, 0.6, 1);
	for (const search_function run : both_searches)
		for (const int type : all_types) {
			SCOPED_TRACE("solver " + std::to_string(type) +
			             (run == search_cost ? " doubling" : " cheaper"));
			const parameter param = make_param(type, 1, default_eps(type) * 1e-4);
			const observed_search search = observe_search(p.prob, param, 0, run);
			ASSERT_GE(search.path.size(), 3u);
			size_t compared = 0;
			for (size_t s = 0; s < search.path.size(); s++) {
				parameter at_C = param;
				at_C.C = search.path[s].C;
				std::vector<int> cold(p.prob.l);
				const print_capture capture;
				cross_validation_seeded(&p.prob, &at_C, 5, 1, cold.data());
				if (run != search_cost &&
				    print_capture::text().find("max number of iterations") !=
				            std::string::npos)
					continue;
				EXPECT_EQ(search.targets[s], cold) << "C = " << at_C.C;
				compared++;
			}
			EXPECT_GE(compared, 3u);
			EXPECT_NE(search.path.front().accuracy, search.path.back().accuracy);
		}
}

TEST(CostSearch, SameStepsForEveryThreadCountAndAColdFirstStep)
{
	const owned_problem p = owned_problem::random(100, 9, {4, 1, 2, 3, 5}, 31, 0.4, 1);
	for (const search_function run : both_searches)
		for (const int type : all_types) {
			SCOPED_TRACE("solver " + std::to_string(type) +
			             (run == search_cost ? " doubling" : " cheaper"));
			const parameter param = make_param(type, 1, default_eps(type));
			const observed_search base = observe_search(p.prob, param, 1, run);
			for (const int threads : {2, 3, 8}) {
				const observed_search other =
					observe_search(p.prob, param, threads, run);
				ASSERT_EQ(other.targets, base.targets) << threads << " threads";
				for (size_t s = 0; s < base.path.size(); s++) {
					EXPECT_EQ(other.path[s].C, base.path[s].C);
					EXPECT_EQ(other.path[s].accuracy, base.path[s].accuracy);
					EXPECT_EQ(other.path[s].passes, base.path[s].passes);
				}
			}
			parameter first = param;
			first.C = base.path[0].C;
			std::vector<int> cold(p.prob.l);
			const print_capture quiet;
			cross_validation_parallel(&p.prob, &first, 5, 1, 4, cold.data());
			EXPECT_EQ(base.targets[0], cold);
		}
}

// A warm trust-region step takes each sub-problem's f(0) and |g(0)| from
// the step before, scaled by the ratio of the Cs, where that gives their
// bits: the steps are those that evaluate them afresh, out-of-fold label
// for label, each warm one with two passes less per sub-problem (5 folds
// of 3 or 1 sub-problems).  Where the data's values or the costs would
// take the products at 0 out of range, nothing is carried.
TEST(CostSearch, CarriedValuesAtZeroGiveTheStepsOfFreshOnes)
{
	struct search_case {
		const char *name;
		owned_problem p;
		double weight; // of label 2, when not 1
		int saved;     // passes per warm step
	};
	const search_case cases[] = {
		{"three classes", owned_problem::random(90, 12, {1, 2, 3}, 11, 0.4, 1), 1,
	         2 * 5 * 3},
		{"class weight", owned_problem::random(90, 12, {1, 2, 3}, 11, 0.4, 1), 3,
	         2 * 5 * 3},
		{"two classes", owned_problem::random(80, 10, {1, 2}, 61, 0.5, 1), 1, 2 * 5},
		{"costs out of range", owned_problem::random(80, 10, {1, 2}, 61, 0.5, 1), 1e-300,
	         0},
	};
	for (const search_case &c : cases)
		for (const search_function run : both_searches)
			for (const int type : {L2R_LR, L2R_L2LOSS_SVC})
				for (const int threads : {0, 3}) {
					SCOPED_TRACE(
						std::string(c.name) + ", solver " +
						std::to_string(type) + ", " +
						std::to_string(threads) + " threads" +
						(run == search_cost ? ", doubling" : ", cheaper"));
					parameter param = make_param(type, 1, 0.01);
					int label = 2;
					double weight = c.weight;
					if (weight != 1) {
						param.nr_weight = 1;
						param.weight_label = &label;
						param.weight = &weight;
					}
					const observed_search fresh = observe_search(
						c.p.prob, param, threads, run, false);
					const observed_search carried =
						observe_search(c.p.prob, param, threads, run, true);
					ASSERT_GE(fresh.path.size(), 3u);
					ASSERT_EQ(carried.path.size(), fresh.path.size());
					EXPECT_EQ(carried.targets, fresh.targets);
					for (size_t s = 0; s < fresh.path.size(); s++) {
						EXPECT_EQ(carried.path[s].C, fresh.path[s].C);
						EXPECT_EQ(carried.path[s].accuracy,
						          fresh.path[s].accuracy);
						EXPECT_EQ(carried.path[s].passes,
						          fresh.path[s].passes -
						                  (s > 0 ? c.saved : 0))
							<< "step " << s;
					}
				}
}

// The start of the L1-regularized types is where w = 0 is optimal: every
// penalized weight of a model trained there is 0.  For L1-loss SVC every
// dual sits at its bound C there, so w = C sum_i y_i x_i exactly.
TEST(CostSearch, StartIsWhereTheModelsStopChangingWithC)
{
	const owned_problem p = owned_problem::random(80, 8, {3, 1, 2}, 41, 0.5, 1);
	for (const int type : {L1R_L2LOSS_SVC, L1R_LR}) {
		parameter param = make_param(type, 1, 1e-4);
		param.C = cost_search_start(&p.prob, &param);
		const trained t(p.prob, param);
		for (int k = 0; k < 3; k++) {
			const std::vector<double> w = t.column(k);
			for (int j = 0; j < p.prob.n - (type == L1R_LR ? 1 : 0); j++)
				EXPECT_EQ(w[j], 0)
					<< "solver " << type << " class " << k << " weight " << j;
		}
		// Twice the unrounded start at least would move some weight.
		param.C *= 4;
		EXPECT_NE(trained(p.prob, param).weights(), std::vector<double>(3 * p.prob.n, 0.0))
			<< "solver " << type;
	}
	const owned_problem two = owned_problem::random(80, 8, {1, -1}, 43, 0.5, 1);
	parameter param = make_param(L2R_L1LOSS_SVC_DUAL, 1, 1e-6);
	param.C = cost_search_start(&two.prob, &param);
	const trained t(two.prob, param);
	std::vector<double> expected(two.prob.n, 0.0);
	for (int i = 0; i < two.prob.l; i++)
		for (const feature_node *x = two.prob.x[i]; x->index != -1; x++)
			expected[x->index - 1] +=
				param.C * (two.y[i] == t.m->label[0] ? 1 : -1) * x->value;
	for (int j = 0; j < two.prob.n; j++)
		EXPECT_NEAR(t.m->w[j], expected[j], 1e-12 * std::fabs(expected[j]) + 1e-15);
}

// Values whose products overflow leave 1 / inf = 0, and a problem without
// features nothing that changes with C: the start stays a positive power
// of two at most 1024 either way, so the doubling ends.
TEST(CostSearch, StartStaysWithinItsRange)
{
	const owned_problem huge({{1e200, 1}, {-1e200, 2}, {1, 1e200}}, {1, -1, 1});
	const owned_problem empty({{}, {}, {}}, {1, -1, 1});
	const parameter param = make_param(L2R_L2LOSS_SVC);
	EXPECT_EQ(cost_search_start(&huge.prob, &param), std::ldexp(1, -40));
	EXPECT_EQ(cost_search_start(&empty.prob, &param), 1024);
	const search_result r = run_search(huge.prob, param, 0, 0);
	EXPECT_EQ(r.C.back(), 1024);
}

TEST(CostSearch, OneClassHasNothingToSearch)
{
	const owned_problem p({{1, 0}, {0, 1}, {1, 1}}, {7, 7, 7});
	const parameter param = make_param(L2R_LR);
	double best_C = 0, best_accuracy = 0, *path = &best_C;
	EXPECT_EQ(cost_search(&p.prob, &param, 5, 0, 1, 0, &best_C, &best_accuracy, &path), 0);
	EXPECT_EQ(path, nullptr);
	EXPECT_TRUE(std::isnan(best_C));
	EXPECT_TRUE(std::isnan(best_accuracy));
}

TEST(CostSearch, GivenStartIsTheFirstStepEvenAboveTheLargestC)
{
	const owned_problem p = owned_problem::random(40, 6, {1, -1}, 51, 0.5, 1);
	const parameter param = make_param(L2R_L2LOSS_SVC_DUAL);
	EXPECT_EQ(run_search(p.prob, param, 0.3, 0).C[0], 0.3);
	EXPECT_EQ(run_search(p.prob, param, 3000, 0).C, std::vector<double>{3000});
}

// The cheaper search's path runs in increasing C over start_C times
// powers of two within [start_C, 1024]; its best is the first highest;
// its model is the one trained at the best C by the entry of the same
// engine, bit for bit; every step spends passes.
TEST(CostSearchModel, PathOnTheDoublingGridBestFirstHighestModelTrainedAtIt)
{
	const owned_problem noisy = owned_problem::random(90, 12, {1, 2, 3}, 11, 0.4, 1);
	for (const int type : all_types)
		for (const int threads : {0, 3}) {
			SCOPED_TRACE("solver " + std::to_string(type) + ", " +
			             std::to_string(threads) + " threads");
			const parameter param = make_param(type, 1, default_eps(type));
			const double start = cost_search_start(&noisy.prob, &param);
			const model_search r = run_model_search(noisy.prob, param, 0, threads);
			ASSERT_GE(r.path.size(), 3u);
			EXPECT_EQ(r.path[0].C, start);
			size_t best = 0;
			for (size_t s = 0; s < r.path.size(); s++) {
				const double doublings = std::log2(r.path[s].C / start);
				EXPECT_EQ(doublings, std::round(doublings))
					<< "C = " << r.path[s].C;
				if (s > 0) {
					EXPECT_GT(r.path[s].C, r.path[s - 1].C);
				}
				EXPECT_LE(r.path[s].C, 1024);
				EXPECT_GT(r.path[s].passes, 0);
				if (r.path[s].accuracy > r.path[best].accuracy)
					best = s;
			}
			EXPECT_EQ(r.best_C, r.path[best].C);
			EXPECT_EQ(r.best_accuracy, r.path[best].accuracy);
			parameter at_best = param;
			at_best.C = r.best_C;
			const print_capture quiet;
			const model_ptr expected(
				threads ? train_parallel(&noisy.prob, &at_best, 1, threads)
					: train_seeded(&noisy.prob, &at_best, 1));
			ASSERT_NE(r.m, nullptr);
			EXPECT_EQ(r.m->param.C, r.best_C);
			const size_t size =
				(size_t)weight_rows(r.m.get()) * weight_columns(r.m.get());
			EXPECT_EQ(std::vector<double>(r.m->w, r.m->w + size),
			          std::vector<double>(expected->w, expected->w + size));
		}
}

// The passes of the first, cold step are those that the coordinate
// descents of the cold cross-validation at that C print, sub-problem by
// sub-problem.
TEST(CostSearchModel, ColdStepPassesAreThoseTheSolversPrint)
{
	const owned_problem p = owned_problem::random(90, 12, {1, 2, 3}, 13, 0.4, 1);
	for (const int type :
	     {L2R_L2LOSS_SVC_DUAL, L2R_L1LOSS_SVC_DUAL, MCSVM_CS, L1R_L2LOSS_SVC, L1R_LR}) {
		SCOPED_TRACE("solver " + std::to_string(type));
		parameter param = make_param(type, 1, default_eps(type));
		const model_search r = run_model_search(p.prob, param, 0.25, 0);
		param.C = r.path[0].C;
		std::vector<int> cold(p.prob.l);
		const print_capture capture;
		cross_validation_seeded(&p.prob, &param, 5, 1, cold.data());
		EXPECT_EQ(r.path[0].passes, printed_passes(print_capture::text()));
	}
}

TEST(CostSearchModel, OneClassHasNothingToSearchNorAModel)
{
	const owned_problem p({{1, 0}, {0, 1}, {1, 1}}, {7, 7, 7});
	const parameter param = make_param(L2R_LR);
	double best_C = 0, best_accuracy = 0, *path = &best_C;
	model *m = reinterpret_cast<model *>(&best_C);
	EXPECT_EQ(
		cost_search_model(&p.prob, &param, 5, 0, 1, 0, &best_C, &best_accuracy, &path, &m),
		0);
	EXPECT_EQ(path, nullptr);
	EXPECT_EQ(m, nullptr);
	EXPECT_TRUE(std::isnan(best_C));
	EXPECT_TRUE(std::isnan(best_accuracy));
}

} // namespace
