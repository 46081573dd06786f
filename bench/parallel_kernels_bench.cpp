// The parallel engine's kernels against the multi-thread floor, side by
// side in one run, with the thread count as the argument.
//
// The floor: one X v and one X^T v over all 60000 Fashion-MNIST training
// rows (23.4 M non-zeros with the bias nodes), the rows cut into 64 blocks
// that the threads share, each block adding into a vector of its own,
// reduced at the end: the least that any task streaming the data can do.
// Beside it, the Hessian-vector product of each trust-region objective
// with the parallel engine's blocks on a pool of the same size (one pass
// that reads each row once), and the training of types 0 and 2 on a
// synthetic two-class problem of 10^6 instances by both engines.  Last,
// the training of types 0 and 2 on a small two-class text problem,
// TRAIN_TEXT_FILE (by default ../shared/data/debtext-libs.train.txt from
// where the benchmark runs), by both engines at two tolerances.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/thread_pool.h"
#include "fashion_mnist_skip.h"
#include "files/sparse_text_owner.h"
#include "files/sparse_text_reader.h"
#include "linear.h"
#include "model_ptr.h"
#include "solvers/instance_blocks.h"
#include "solvers/objective.h"
#include "solvers/sparse_row.h"

namespace {

const image_rows &images()
{
	static const image_rows rows(true);
	return rows;
}

void per_nonzero(benchmark::State &state, long long nonzeros)
{
	state.counters["per_nonzero"] =
		benchmark::Counter((double)nonzeros, benchmark::Counter::kIsIterationInvariantRate |
	                                                     benchmark::Counter::kInvert);
	state.counters["threads"] = (double)state.range(0);
}

std::vector<double> direction(int n)
{
	std::vector<double> s(n);
	for (int j = 0; j < n; j++)
		s[j] = 0.5 - (double)((j * 7919LL) % 1000) / 1000;
	return s;
}

double minimum(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

void BM_floor(benchmark::State &state)
{
	if (!have_images(state, images()))
		return;
	const problem &prob = images().prob();
	thread_pool pool((int)state.range(0));
	const int blocks = 64;
	const std::vector<double> v = direction(prob.n);
	std::vector<double> Xv(prob.l), out(prob.n);
	std::vector<double> partial((size_t)blocks * prob.n);
	const auto first = [&](int b) { return (int)((long long)prob.l * b / blocks); };
	for (auto _ : state) {
		pool.for_each(blocks, [&](int b) {
			for (int i = first(b); i < first(b + 1); i++)
				Xv[i] = sparse_dot(v.data(), prob.x[i]);
		});
		pool.for_each(blocks, [&](int b) {
			double *p = partial.data() + (size_t)b * prob.n;
			std::fill(p, p + prob.n, 0.0);
			for (int i = first(b); i < first(b + 1); i++)
				sparse_axpy(Xv[i], prob.x[i], p);
		});
		std::fill(out.begin(), out.end(), 0.0);
		for (int b = 0; b < blocks; b++)
			for (int j = 0; j < prob.n; j++)
				out[j] += partial[(size_t)b * prob.n + j];
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	per_nonzero(state, images().nonzeros);
}

// The objective's product at w = 0, where every row counts.
template <class objective> void BM_hv(benchmark::State &state)
{
	if (!have_images(state, images()))
		return;
	const problem &prob = images().prob();
	thread_pool pool((int)state.range(0));
	objective obj(&prob, 1.0, 1.0, block_starts(prob, true), &pool);
	std::vector<double> w(prob.n, 0.0), g(prob.n), Hs(prob.n);
	const std::vector<double> s = direction(prob.n);
	obj.fun(w.data());
	obj.grad(w.data(), g.data());
	for (auto _ : state) {
		obj.Hv(s.data(), Hs.data());
		benchmark::DoNotOptimize(Hs.data());
		benchmark::ClobberMemory();
	}
	per_nonzero(state, images().nonzeros);
}

// 10^6 instances of 10^4 features, 20 non-zeros each and a bias node,
// labelled by a sparse hyperplane with 10% of the labels flipped.
struct synthetic_rows {
	std::vector<feature_node> nodes;
	problem_owner instances;

	synthetic_rows()
	{
		std::vector<int> y;
		const int l = 1000000, n = 10000, per_row = 20;
		std::mt19937_64 gen(3);
		std::uniform_int_distribution<int> feature(1, n);
		std::uniform_real_distribution<double> unit(0, 1);
		std::vector<double> plane(n + 1);
		for (double &p : plane)
			p = unit(gen) < 0.1 ? unit(gen) * 2 - 1 : 0;
		nodes.reserve((size_t)l * (per_row + 2));
		std::vector<int> row(per_row);
		for (int i = 0; i < l; i++) {
			for (int &j : row)
				j = feature(gen);
			std::sort(row.begin(), row.end());
			row.erase(std::unique(row.begin(), row.end()), row.end());
			double margin = plane[n];
			for (const int j : row) {
				const double value = unit(gen);
				nodes.push_back({j, value});
				margin += plane[j - 1] * value;
			}
			row.resize(per_row);
			nodes.push_back({n + 1, 1.0});
			nodes.push_back({-1, 0});
			y.push_back((margin > 0) != (unit(gen) < 0.1) ? +1 : -1);
		}
		std::vector<feature_node *> x;
		size_t start = 0;
		for (int i = 0; i < l; i++) {
			x.push_back(&nodes[start]);
			while (nodes[start].index != -1)
				start++;
			start++;
		}
		instances = problem_owner(std::move(y), std::move(x), n + 1, 1.0);
	}

	const problem &prob() const { return instances.prob(); }
};

const synthetic_rows &synthetic()
{
	static const synthetic_rows rows;
	return rows;
}

void print_nothing(const char *) {}

// Training of type range(0) on range(1) threads, 0 for the serial engine.
void time_training(benchmark::State &state, const problem &prob, double eps)
{
	const int type = (int)state.range(0), threads = (int)state.range(1);
	parameter param{type, eps, 1, 0, nullptr, nullptr};
	set_print_string_function(&print_nothing);
	for (auto _ : state) {
		const model_ptr m(threads == 0 ? train_seeded(&prob, &param, 1)
		                               : train_parallel(&prob, &param, 1, threads));
		benchmark::DoNotOptimize(m->w);
	}
	set_print_string_function(nullptr);
}

void BM_train_synthetic(benchmark::State &state) { time_training(state, synthetic().prob(), 0.01); }

// The rows of a sparse text file, without a bias; no instances when the
// file cannot be read.
struct text_rows {
	std::vector<feature_node> nodes;
	problem_owner instances;

	text_rows()
	{
		const char *name = getenv("TRAIN_TEXT_FILE");
		const std::string file =
			name && *name ? name : "../shared/data/debtext-libs.train.txt";
		sparse_text_owner owner;
		char message[SPARSE_TEXT_MESSAGE_SIZE];
		if (read_sparse_text(file.c_str(), 0, INT64_MAX, -1, owner.get(), message,
		                     sizeof message) != 0)
			return;
		const sparse_text &text = owner.text();
		nodes.reserve(text.row_start[text.l] + text.l);
		std::vector<size_t> starts;
		for (size_t i = 0; i < text.l; i++) {
			starts.push_back(nodes.size());
			for (size_t k = text.row_start[i]; k < text.row_start[i + 1]; k++)
				nodes.push_back({text.index[k], text.value[k]});
			nodes.push_back({-1, 0});
		}
		std::vector<feature_node *> x;
		for (const size_t start : starts)
			x.push_back(&nodes[start]);
		instances = problem_owner(std::vector<int>(text.y, text.y + text.l), std::move(x),
		                          text.max_index, -1);
	}

	const problem &prob() const { return instances.prob(); }
};

const text_rows &text()
{
	static const text_rows rows;
	return rows;
}

// At tolerance 10^-range(2).
void BM_train_text(benchmark::State &state)
{
	if (text().prob().l == 0) {
		state.SkipWithError("no text file: set TRAIN_TEXT_FILE");
		return;
	}
	time_training(state, text().prob(), std::pow(10.0, -(double)state.range(2)));
}

void BM_floor_synthetic(benchmark::State &state)
{
	const problem &prob = synthetic().prob();
	thread_pool pool((int)state.range(0));
	instance_blocks blocks(block_starts(prob, true), prob.n, &pool);
	const std::vector<double> v = direction(prob.n);
	std::vector<double> Xv(prob.l), out(prob.n);
	for (auto _ : state) {
		blocks.for_each([&](int b) {
			for (int i = blocks.begin(b); i < blocks.end(b); i++)
				Xv[i] = sparse_dot(v.data(), prob.x[i]);
		});
		blocks.sum_vectors(out.data(), [&](int b, double *p) {
			std::fill(p, p + prob.n, 0.0);
			for (int i = blocks.begin(b); i < blocks.end(b); i++)
				sparse_axpy(Xv[i], prob.x[i], p);
		});
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.counters["threads"] = (double)state.range(0);
}

const int thread_args[] = {1, 2, 4, 8, 15};

void threads(benchmark::internal::Benchmark *b)
{
	for (const int t : thread_args)
		b->Arg(t);
	b->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)->UseRealTime();
}

void train_cases(benchmark::internal::Benchmark *b)
{
	for (const int type : {L2R_LR, L2R_L2LOSS_SVC})
		for (const int t : {0, 1, 15})
			b->Args({type, t});
	b->Unit(benchmark::kSecond)
		->Iterations(1)
		->ComputeStatistics("min", minimum)
		->UseRealTime();
}

// The serial engine, the parallel engine on 1 and 15 threads, and on 4,
// which a machine busy with other work can still give.
void text_cases(benchmark::internal::Benchmark *b)
{
	for (const int digits : {2, 5})
		for (const int type : {L2R_LR, L2R_L2LOSS_SVC})
			for (const int t : {0, 1, 4, 15})
				b->Args({type, t, digits});
	b->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)->UseRealTime();
}

BENCHMARK(BM_floor)->Apply(threads);
BENCHMARK_TEMPLATE(BM_hv, l2r_lr_fun)->Apply(threads);
BENCHMARK_TEMPLATE(BM_hv, l2r_l2_svc_fun)->Apply(threads);
BENCHMARK(BM_floor_synthetic)->Apply(threads);
BENCHMARK(BM_train_synthetic)->Apply(train_cases);
BENCHMARK(BM_train_text)->Apply(text_cases);

} // namespace

BENCHMARK_MAIN();
