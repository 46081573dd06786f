// Training time of every solver type and prediction throughput on a
// synthetic sparse problem shaped like text data: many features, few
// non-zeros per row, a bias feature and two or five classes; and the cost
// of the polls of a request to stop, a training with and without one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_choice.h"
#include "engine/stop_flag.h"
#include "linear.h"
#include "model_ptr.h"
#include "problem_owner.h"
#include "solver_defaults.h"
#include "training/train_driver.h"

namespace {

struct sparse_data {
	std::vector<std::vector<feature_node>> rows;
	problem_owner instances;

	sparse_data(int l, int n_features, int nnz_per_row, int nr_class, unsigned seed) : rows(l)
	{
		std::vector<feature_node *> x(l);
		std::vector<int> y(l);
		std::mt19937 gen(seed);
		std::uniform_int_distribution<int> feature(1, n_features);
		std::uniform_real_distribution<double> value(0, 1);
		std::vector<double> direction(n_features + 1);
		for (double &d : direction)
			d = value(gen) - 0.5;
		for (int i = 0; i < l; i++) {
			std::vector<int> picked;
			for (int k = 0; k < nnz_per_row; k++)
				picked.push_back(feature(gen));
			std::sort(picked.begin(), picked.end());
			picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
			double score = 0;
			for (int j : picked) {
				const double v = value(gen);
				rows[i].push_back({j, v});
				score += v * direction[j];
			}
			rows[i].push_back({n_features + 1, 1});
			rows[i].push_back({-1, 0});
			// Classes by score band, with a little label noise.
			const int band = (int)((score + 1.5) / 3 * nr_class);
			y[i] = std::min(std::max(band, 0), nr_class - 1) + 1;
			if (value(gen) < 0.05)
				y[i] = 1 + (int)(gen() % nr_class);
			x[i] = rows[i].data();
		}
		instances = problem_owner(std::move(y), std::move(x), n_features + 1, 1);
	}

	const problem &prob() const { return instances.prob(); }
};

void quiet(const char *) {}

const sparse_data &data(int nr_class)
{
	static const sparse_data two(20000, 50000, 40, 2, 1);
	static const sparse_data five(20000, 50000, 40, 5, 2);
	return nr_class == 2 ? two : five;
}

void BM_train(benchmark::State &state)
{
	const int type = (int)state.range(0);
	const sparse_data &d = data((int)state.range(1));
	parameter param = {type, default_tolerance(type), 1, 0, nullptr, nullptr};
	set_print_string_function(&quiet);
	for (auto _ : state) {
		srand(1);
		model *m = train(&d.prob(), &param);
		benchmark::DoNotOptimize(m->w);
		free_and_destroy_model(&m);
	}
	state.SetLabel(solver_type_table[type]);
}
BENCHMARK(BM_train)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {2, 5}})->Unit(benchmark::kMillisecond);

void BM_predict(benchmark::State &state)
{
	const sparse_data &d = data(5);
	parameter param = {L2R_LR, default_tolerance(L2R_LR), 1, 0, nullptr, nullptr};
	set_print_string_function(&quiet);
	srand(1);
	model *m = train(&d.prob(), &param);
	std::vector<double> p(m->nr_class);
	for (auto _ : state)
		for (int i = 0; i < d.prob().l; i++)
			benchmark::DoNotOptimize(predict_probability(m, d.prob().x[i], p.data()));
	state.SetItemsProcessed(state.iterations() * d.prob().l);
	free_and_destroy_model(&m);
}
BENCHMARK(BM_predict)->Unit(benchmark::kMillisecond);

// A training on the serial engine (range 1: 0) or on two threads (2),
// without a request to stop (range 2: 0) or with one whose host is asked
// at every poll on the calling thread (1), as the modules' is.  The
// solver types cover the polls between passes (1, 4) and between CG
// steps and blocks (2).
void BM_train_polled(benchmark::State &state)
{
	const int type = (int)state.range(0);
	const int nr_thread = (int)state.range(1);
	const sparse_data &d = data(5);
	parameter param = {type, default_tolerance(type), 1, 0, nullptr, nullptr};
	set_print_string_function(&quiet);
	for (auto _ : state) {
		stop_flag stop([] { return false; });
		engine_choice engines(1, nr_thread, state.range(2) ? &stop : nullptr);
		const model_ptr m(train_on(&d.prob(), &param, engines));
		benchmark::DoNotOptimize(m->w);
	}
	state.SetLabel(std::string(solver_type_table[type]) +
	               (state.range(2) ? ", polled" : ", no flag"));
}
BENCHMARK(BM_train_polled)
	->ArgsProduct({{1, 2, 4}, {0, 2}, {0, 1}})
	->Repetitions(7)
	->ComputeStatistics("min",
                            [](const std::vector<double> &v) {
				    return *std::min_element(v.begin(), v.end());
			    })
	->ReportAggregatesOnly(true)
	->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
