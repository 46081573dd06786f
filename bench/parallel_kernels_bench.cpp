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
// where the benchmark runs), and on Fashion-MNIST's classes 0 against 6, by
// both engines at two tolerances.  Then the L1-regularized types 5 and 6
// on that text problem and on Fashion-MNIST 0 (+1) against 6 (-1) by both
// engines, with the primal objective of each model as a counter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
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

// Times obj's Hessian-vector product at w = 0, where every row counts.
void time_products(benchmark::State &state, function &obj, int n)
{
	std::vector<double> w(n, 0.0), g(n), Hs(n);
	const std::vector<double> s = direction(n);
	obj.fun(w.data());
	obj.grad(w.data(), g.data());
	for (auto _ : state) {
		obj.Hv(s.data(), Hs.data());
		benchmark::DoNotOptimize(Hs.data());
		benchmark::ClobberMemory();
	}
}

// The objective's product, on every Fashion-MNIST row.
template <class objective> void BM_hv(benchmark::State &state)
{
	if (!have_images(state, images()))
		return;
	const problem &prob = images().prob();
	thread_pool pool((int)state.range(0));
	objective obj(&prob, 1.0, 1.0, block_starts(prob, true), &pool);
	time_products(state, obj, prob.n);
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

// The dual types at tolerance 10^-range(2).
void BM_train_synthetic_dual(benchmark::State &state)
{
	time_training(state, synthetic().prob(), std::pow(10.0, -(double)state.range(2)));
}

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

// The logistic objective's product on the text problem at w = 0, by the
// form of range(0): 0 the serial engine's one block, 1 the parallel
// engine's blocks of rows, 2 the same sums over the columns; on a pool of
// range(1) threads.
void BM_hv_text(benchmark::State &state)
{
	const problem &prob = text().prob();
	if (prob.l == 0) {
		state.SkipWithError("no text file: set TRAIN_TEXT_FILE");
		return;
	}
	const int form = (int)state.range(0);
	thread_pool pool((int)state.range(1));
	const feature_columns columns(prob, nonzeros_before(prob), &pool);
	l2r_lr_fun obj(&prob, 1.0, 1.0, block_starts(prob, form != 0), form == 0 ? nullptr : &pool,
	               nullptr, nullptr, form == 2 ? &columns : nullptr);
	time_products(state, obj, prob.n);
}

void hv_text_cases(benchmark::internal::Benchmark *b)
{
	b->Args({0, 1});
	for (const int form : {1, 2})
		for (const int t : {1, 4, 8, 15})
			b->Args({form, t});
	b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum)->UseRealTime();
}

const image_rows &two_classes()
{
	static const image_rows rows(false);
	return rows;
}

// Fashion-MNIST's classes 0 (T-shirt) against 6 (Shirt), 12000 images,
// at tolerance 10^-range(2).
void BM_train_fashion06(benchmark::State &state)
{
	if (have_images(state, two_classes()))
		time_training(state, two_classes().prob(), std::pow(10.0, -(double)state.range(2)));
}

// The L1 penalty plus C = 1 times the loss of type 5 or 6 of w on the rows;
// type 6 leaves its last weight unpenalized.
double l1r_objective(const problem &prob, int type, const double *w)
{
	double v = 0;
	for (int j = 0; j < prob.n; j++)
		if (type == L1R_L2LOSS_SVC || j + 1 < prob.n)
			v += fabs(w[j]);
	for (int i = 0; i < prob.l; i++) {
		const double m = prob.y[i] * sparse_dot(w, prob.x[i]);
		v += type == L1R_LR ? (m > 0 ? log1p(exp(-m)) : -m + log1p(exp(m)))
		                    : std::max(0.0, 1 - m) * std::max(0.0, 1 - m);
	}
	return v;
}

// Type range(0) on range(1) threads (0: the serial engine), on the text
// problem (range(2) = 0), the image pair (1) or the synthetic problem (2),
// at tolerance 10^-range(3).
void BM_train_l1(benchmark::State &state)
{
	const problem &prob = state.range(2) == 0   ? text().prob()
	                      : state.range(2) == 1 ? two_classes().prob()
	                                            : synthetic().prob();
	if (prob.l == 0) {
		state.SkipWithError("no data: TRAIN_TEXT_FILE or Fashion-MNIST missing");
		return;
	}
	const int type = (int)state.range(0), threads = (int)state.range(1);
	parameter param{type, std::pow(10.0, -(double)state.range(3)), 1, 0, nullptr, nullptr};
	set_print_string_function(&print_nothing);
	double objective = 0;
	for (auto _ : state) {
		const model_ptr m(threads == 0 ? train_seeded(&prob, &param, 1)
		                               : train_parallel(&prob, &param, 1, threads));
		state.PauseTiming();
		// A two-class model holds w for its first label.
		const double sign = m->label[0] == 1 ? 1 : -1;
		std::vector<double> w(m->w, m->w + prob.n);
		for (double &wj : w)
			wj *= sign;
		objective = l1r_objective(prob, type, w.data());
		state.ResumeTiming();
	}
	set_print_string_function(nullptr);
	state.counters["objective"] = objective;
}

// One batch of range(1) trivial items on a pool of range(0) threads: the
// least a split of one coordinate step costs.
void BM_pool_batch(benchmark::State &state)
{
	thread_pool pool((int)state.range(0));
	std::vector<double> out(state.range(1));
	for (auto _ : state)
		pool.for_each((int)state.range(1), [&](int i) { out[i] += 1; });
	benchmark::DoNotOptimize(out.data());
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

// The types at the tolerances 10^-digits, by the serial engine (0
// threads) and by the parallel engine on each of threads.
void tolerance_cases(benchmark::internal::Benchmark *b, std::initializer_list<int> types,
                     std::initializer_list<int> digits,
                     std::initializer_list<int> threads = {0, 1, 15})
{
	for (const int d : digits)
		for (const int type : types)
			for (const int t : threads)
				b->Args({type, t, d});
	b->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)->UseRealTime();
}

// Also on 4 threads, which a machine busy with other work can still give.
void text_cases(benchmark::internal::Benchmark *b)
{
	tolerance_cases(b, {L2R_LR, L2R_L2LOSS_SVC}, {2, 5}, {0, 1, 4, 15});
}

// Types 1 and 3 at their default tolerance and at a tight one.
void dual_cases(benchmark::internal::Benchmark *b)
{
	tolerance_cases(b, {L2R_L2LOSS_SVC_DUAL, L2R_L1LOSS_SVC_DUAL}, {1, 4});
}

void l1_cases(benchmark::internal::Benchmark *b)
{
	for (const int data : {0, 1, 2})
		for (const int type : {L1R_L2LOSS_SVC, L1R_LR})
			for (const int t : {0, 1, 15})
				b->Args({type, t, data, 2});
	b->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum)->UseRealTime();
}

void pool_cases(benchmark::internal::Benchmark *b)
{
	for (const int t : {2, 8, 15})
		b->Args({t, t});
	b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum)->UseRealTime();
}

BENCHMARK(BM_floor)->Apply(threads);
BENCHMARK_TEMPLATE(BM_hv, l2r_lr_fun)->Apply(threads);
BENCHMARK_TEMPLATE(BM_hv, l2r_l2_svc_fun)->Apply(threads);
BENCHMARK(BM_floor_synthetic)->Apply(threads);
BENCHMARK(BM_train_synthetic)->Apply(train_cases);
BENCHMARK(BM_hv_text)->Apply(hv_text_cases);
BENCHMARK(BM_train_text)->Apply(text_cases);
BENCHMARK(BM_train_text)->Apply(dual_cases);
BENCHMARK(BM_train_fashion06)->Apply(text_cases);
BENCHMARK(BM_train_fashion06)->Apply(dual_cases);
BENCHMARK(BM_train_synthetic_dual)->Apply(dual_cases);
BENCHMARK(BM_train_l1)->Apply(l1_cases);
BENCHMARK(BM_pool_batch)->Apply(pool_cases);

} // namespace

BENCHMARK_MAIN();
