// The cross-validated searches for C: the best step is the best of its own
// path, the steps are the cross-validations of a cold grid instance for
// instance, the results do not depend on the thread count, the start is
// where the models stop changing with C; the cheaper search's path counts
// the solvers' passes and its model is the one trained at its best C.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"
#include "serial_task.h"
#include "solvers/solvers.h"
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

// The search on one thread, after checking that it takes the same steps
// on each of thread_counts.
observed_search same_for_thread_counts(const problem &prob, const parameter &param,
                                       search_function search,
                                       const std::vector<int> &thread_counts)
{
	const observed_search base = observe_search(prob, param, 1, search);
	for (const int threads : thread_counts) {
		const observed_search other = observe_search(prob, param, threads, search);
		EXPECT_EQ(other.targets, base.targets) << threads << " threads";
		EXPECT_EQ(other.path.size(), base.path.size()) << threads << " threads";
		for (size_t s = 0; s < std::min(base.path.size(), other.path.size()); s++) {
			EXPECT_EQ(other.path[s].C, base.path[s].C);
			EXPECT_EQ(other.path[s].accuracy, base.path[s].accuracy);
			EXPECT_EQ(other.path[s].passes, base.path[s].passes);
		}
	}
	return base;
}

// The search's first step predicts as the cold cross-validation at its C
// on the engine of nr_thread (0: the serial one).
void expect_cold_first_step(const problem &prob, const parameter &param,
                            const observed_search &search, int nr_thread)
{
	parameter first = param;
	first.C = search.path.at(0).C;
	std::vector<int> cold(prob.l);
	const print_capture quiet;
	if (nr_thread)
		cross_validation_parallel(&prob, &first, 5, 1, nr_thread, cold.data());
	else
		cross_validation_seeded(&prob, &first, 5, 1, cold.data());
	EXPECT_EQ(search.targets.at(0), cold) << "C = " << first.C;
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

// Checks that each step of a serial search predicts as the cold
// cross-validation at its C, skipping, when skip_limited, those where a
// cold solver stops at its pass limit; returns the number compared.
size_t steps_predicting_cold(const problem &prob, const parameter &param,
                             const observed_search &search, bool skip_limited)
{
	size_t compared = 0;
	for (size_t s = 0; s < search.path.size(); s++) {
		parameter at_C = param;
		at_C.C = search.path[s].C;
		std::vector<int> cold(prob.l);
		const print_capture capture;
		cross_validation_seeded(&prob, &at_C, 5, 1, cold.data());
		if (skip_limited &&
		    print_capture::text().find("max number of iterations") != std::string::npos)
			continue;
		EXPECT_EQ(search.targets[s], cold) << "C = " << at_C.C;
		compared++;
	}
	return compared;
}

// The search's model is the one that the training entry of the same
// engine gives at the best C, bit for bit.
void expect_model_at_best(const problem &prob, const parameter &param, const model_search &r,
                          int nr_thread)
{
	parameter at_best = param;
	at_best.C = r.best_C;
	const print_capture quiet;
	const model_ptr expected(nr_thread ? train_parallel(&prob, &at_best, 1, nr_thread)
	                                   : train_seeded(&prob, &at_best, 1));
	ASSERT_NE(r.m, nullptr);
	EXPECT_EQ(r.m->param.C, r.best_C);
	const size_t size = (size_t)weight_rows(r.m.get()) * weight_columns(r.m.get());
	EXPECT_EQ(std::vector<double>(r.m->w, r.m->w + size),
	          std::vector<double>(expected->w, expected->w + size));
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
			EXPECT_GE(steps_predicting_cold(p.prob, param, search, run != search_cost),
			          3u);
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
			const observed_search base =
				same_for_thread_counts(p.prob, param, run, {2, 3, 8});
			expect_cold_first_step(p.prob, param, base, 4);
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
			expect_model_at_best(noisy.prob, param, r, threads);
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

namespace {

// A problem whose sample (every eighth instance) is large enough for the
// cheaper search's steps on it.
owned_problem sampled_problem() { return owned_problem::random(2400, 8, {1, 2, 3}, 61, 0.5, 1); }

// Whether C is among the path's.
bool ran_at(const std::vector<search_step> &path, double C)
{
	return std::any_of(path.begin(), path.end(),
	                   [C](const search_step &s) { return s.C == C; });
}

// The plan of the cheaper search, with steps that answer by a rule: on
// the sample, every eighth of 4000 instances, the accuracy peaks at C = 1,
// and 1/4 lies within the sample's noise of it (one instance fewer right:
// two lost, one gained); on all the data it peaks at C = 2.  So the
// coarse strides on the sample (from 2^-10: a stride of 64, then of 4
// until 4 fails) at C times sqrt(8), then a cold step at 1/4 on all the
// data and the walk up to 4, which fails; the walk down ends at once at
// the visited 1.
TEST(CostSearchModel, SampleStepsThenAColdStepAtTheSmallestCAsGoodAsTheSamplesBestThenUp)
{
	const int l = 4000, m = l / 8;
	std::vector<double> sample_C;
	const sample_runner on_sample = [&](double C, const fold_points *, fold_points &,
	                                    std::vector<char> &right) {
		sample_C.push_back(C);
		const double d = std::fabs(std::log2(C / std::sqrt(8.0)));
		const bool quarter = d == 2 && C < std::sqrt(8.0);
		const int k = C / std::sqrt(8.0) < 0x1p-5 ? 250
		              : quarter                   ? 450
		                                          : 450 - (int)(40 * d);
		for (int i = 0; i < m; i++)
			right[i] = i < k;
		if (quarter) {
			right[448] = right[449] = 0;
			right[460] = 1;
		}
		return search_step{C, 100.0 * std::count(right.begin(), right.end(), 1) / m, 1};
	};
	std::vector<bool> cold;
	const step_runner run = [&](double C, const fold_points *from, fold_points &to) {
		cold.push_back(from == nullptr);
		to.assign(5, {C});
		return search_step{C, 90 - std::fabs(std::log2(C / 2)), 1};
	};
	std::vector<int> y(l);
	for (int i = 0; i < l; i++)
		y[i] = i % 3;
	const std::vector<search_step> path = cheaper_search(run, on_sample, y, true, 0x1p-10);
	std::vector<double> expected_sample = {0x1p-10, 0x1p-4, 0.25, 1, 4};
	for (double &C : expected_sample)
		C *= std::sqrt(8.0);
	EXPECT_EQ(sample_C, expected_sample);
	std::vector<double> C;
	for (const search_step &s : path)
		C.push_back(s.C);
	EXPECT_EQ(C, (std::vector<double>{0.25, 0.5, 1, 2, 4}));
	EXPECT_EQ(cold, (std::vector<bool>{true, false, false, false, false}));

	// Too few instances for a sample of 250 (249 from 1992): refined_search
	// on all of them.
	sample_C.clear();
	y.resize(1992);
	const std::vector<search_step> small = cheaper_search(run, on_sample, y, true, 0x1p-10);
	EXPECT_TRUE(sample_C.empty());
	EXPECT_EQ(small.front().C, 0x1p-10);
}

// On a problem large enough for the sample: the same steps for every
// thread count; the first step on all the data is cold, the
// cross-validation at its C; a step of the best accuracy has both its
// neighbours on the doubling grid run, so the best is a local one of the
// grid; the model is the one trained at the best C.
TEST(CostSearchModel, SampledSearchSameForEveryThreadCountColdFirstStepBestAmongRunNeighbours)
{
	const owned_problem p = sampled_problem();
	for (const int type : all_types) {
		SCOPED_TRACE("solver " + std::to_string(type));
		const parameter param = make_param(type, 1, default_eps(type));
		const double start = cost_search_start(&p.prob, &param);
		const observed_search base =
			same_for_thread_counts(p.prob, param, search_cost_refined, {3, 8});
		ASSERT_GE(base.path.size(), 2u);
		expect_cold_first_step(p.prob, param, base, 4);
		const observed_search serial =
			observe_search(p.prob, param, 0, search_cost_refined);
		expect_cold_first_step(p.prob, param, serial, 0);

		std::vector<search_step> sorted = base.path;
		const search_step best = best_in_order_of_C(sorted);
		for (size_t s = 0; s < sorted.size(); s++) {
			const double doublings = std::log2(sorted[s].C / start);
			EXPECT_EQ(doublings, std::round(doublings)) << "C = " << sorted[s].C;
			if (s > 0) {
				EXPECT_GT(sorted[s].C, sorted[s - 1].C);
			}
		}
		// Among equals the best is the smallest C, whose neighbour below
		// may tie it and not have run; one of them has both neighbours.
		EXPECT_TRUE(std::any_of(sorted.begin(), sorted.end(),
		                        [&](const search_step &s) {
						return s.accuracy == best.accuracy &&
			                               (s.C / 2 < start ||
			                                ran_at(sorted, s.C / 2)) &&
			                               (s.C * 2 > 1024 || ran_at(sorted, s.C * 2));
					}))
			<< "best C " << best.C;

		for (const int threads : {0, 3}) {
			const model_search r = run_model_search(p.prob, param, 0, threads);
			std::vector<search_step> own = (threads ? base : serial).path;
			EXPECT_EQ(r.best_C, best_in_order_of_C(own).C);
			expect_model_at_best(p.prob, param, r, threads);
		}
	}
}

// At tight tolerances the steps on all the data after the sample predict
// as cold cross-validations at their Cs: the sample's steps do not enter
// the path nor move the folds' draws.
TEST(CostSearchModel, SampledStepsPredictAsAColdCrossValidationAtTheirC)
{
	const owned_problem p = sampled_problem();
	for (const int type : {L2R_L2LOSS_SVC_DUAL, L2R_L1LOSS_SVC_DUAL, L2R_L2LOSS_SVC}) {
		SCOPED_TRACE("solver " + std::to_string(type));
		const parameter param = make_param(type, 1, default_eps(type) * 1e-4);
		const observed_search search =
			observe_search(p.prob, param, 0, search_cost_refined);
		ASSERT_GE(search.path.size(), 2u);
		EXPECT_EQ(steps_predicting_cold(p.prob, param, search, false), search.path.size());
	}
}

} // namespace

namespace {

// One dual SVC solve of prob (labels +1/-1) at cost C from start (null:
// cold), as a step of the cheaper search hands it over: its weights and
// its final duals.
struct dual_solve {
	std::vector<double> w, alpha;
};

dual_solve solve_dual(const problem &prob, int type, double eps, double C, const double *start,
                      bool shrink_from_start)
{
	dual_solve r{std::vector<double>(prob.n), std::vector<double>(prob.l)};
	solver_start from;
	from.alpha = start;
	from.alpha_end = r.alpha.data();
	from.shrink_from_start = shrink_from_start;
	const print_capture quiet;
	srand(1);
	serial_task task;
	solve_l2r_l1l2_svc(&prob, r.w.data(), eps, C, C, type, task.context, from);
	return r;
}

// max - min over every instance of the projected gradient of the dual at
// the solve's end: the violation that the solver's stopping rule bounds.
double full_set_violation(const problem &prob, int type, double C, const dual_solve &r)
{
	const double diag = type == L2R_L2LOSS_SVC_DUAL ? 0.5 / C : 0;
	const double upper = type == L2R_L2LOSS_SVC_DUAL ? INFINITY : C;
	double largest = -INFINITY, smallest = INFINITY;
	for (int i = 0; i < prob.l; i++) {
		const double y = prob.y[i] > 0 ? 1 : -1;
		const double a = r.alpha[i];
		const double G = y * row_dot(r.w, prob.x[i]) - 1 + diag * a;
		const double PG = a == 0 ? std::min(G, 0.0) : a == upper ? std::max(G, 0.0) : G;
		largest = std::max(largest, PG);
		smallest = std::min(smallest, PG);
	}
	return largest - smallest;
}

// A warm dual step that shrinks from its first pass, from the duals at
// C / ratio scaled by ratio (as the cheaper search starts its steps),
// ends where the stopping rule holds on every instance, not only on
// those it kept: the duals that rested at a bound at the start and moved
// off it as w changed are brought back before the run ends.  The rule
// bounds the violations as the last pass meets them, before it moves
// each dual, which leaves the end within twice eps (measured: at most
// 1.4 eps here, as without the flag); a run that ended on the shrunk set
// leaves the L1-loss duals set aside at C up to 2000 eps away.  The flag
// changes the solver's path.
TEST(CostSearchModel, WarmDualStepsShrinkingFromTheStartMeetTheStoppingRuleOnEveryInstance)
{
	const owned_problem p = owned_problem::random(400, 12, {1, -1}, 71, 0.4, 1);
	const double eps = 1e-3;
	struct step_case {
		int type;
		double C, ratio;
	};
	const step_case cases[] = {
		{L2R_L2LOSS_SVC_DUAL, 1, 2}, {L2R_L2LOSS_SVC_DUAL, 1, 4},
		{L2R_L2LOSS_SVC_DUAL, 8, 2}, {L2R_L2LOSS_SVC_DUAL, 8, 4},
		{L2R_L1LOSS_SVC_DUAL, 1, 2}, {L2R_L1LOSS_SVC_DUAL, 1, 4},
		{L2R_L1LOSS_SVC_DUAL, 8, 2}, {L2R_L1LOSS_SVC_DUAL, 8, 4},
	};
	for (const step_case &c : cases) {
		SCOPED_TRACE("solver " + std::to_string(c.type) + ", C " + std::to_string(c.C) +
		             " from C / " + std::to_string(c.ratio));
		std::vector<double> start =
			solve_dual(p.prob, c.type, eps, c.C / c.ratio, nullptr, false).alpha;
		for (double &a : start)
			a *= c.ratio;
		const dual_solve shrunk = solve_dual(p.prob, c.type, eps, c.C, start.data(), true);
		const dual_solve plain = solve_dual(p.prob, c.type, eps, c.C, start.data(), false);
		EXPECT_LE(full_set_violation(p.prob, c.type, c.C, shrunk), 2 * eps);
		EXPECT_LE(full_set_violation(p.prob, c.type, c.C, plain), 2 * eps);
		EXPECT_NE(shrunk.w, plain.w);
	}
}

} // namespace
