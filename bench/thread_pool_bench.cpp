// The pool's cost of one batch: the time of thread_pool::for_each over 15
// items that each keep a thread busy for a fixed time (none, 1, 10 or
// 100 microseconds), on 2, 8 and 15 threads, handed in back to back
// (BM_for_each) or after the pool sat idle for a millisecond, longer than
// its workers stay awake (BM_for_each_after_idle).  The counter overhead_us
// is the time of a batch less the time its items need on the threads when
// handing them out and waiting for their end cost nothing:
// ceil(15 / threads) items one after the other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/thread_pool.h"

namespace {

const int items = 15;

// Keeps the thread busy for about us microseconds, as an item of work does.
void busy(int us)
{
	if (us == 0)
		return;
	const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
	while (std::chrono::steady_clock::now() < end) {
	}
}

// Runs the batch once per iteration, after a pause of idle_ms when it is
// not zero, and counts the time a batch took beyond its items' own.
void time_batches(benchmark::State &state, int idle_ms)
{
	const int threads = (int)state.range(0), us = (int)state.range(1);
	thread_pool pool(threads);
	double seconds = 0;
	for (auto _ : state) {
		if (idle_ms) {
			state.PauseTiming();
			std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
			state.ResumeTiming();
		}
		const auto start = std::chrono::steady_clock::now();
		pool.for_each(items, [us](int) { busy(us); });
		seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
		                   .count();
	}
	const double ideal_us = (double)((items + threads - 1) / threads * us);
	state.counters["overhead_us"] = 1e6 * seconds / (double)state.iterations() - ideal_us;
}

// range(0) threads, items of range(1) microseconds.
void BM_for_each(benchmark::State &state) { time_batches(state, 0); }

void BM_for_each_after_idle(benchmark::State &state) { time_batches(state, 1); }

double minimum(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

void cases(benchmark::internal::Benchmark *b)
{
	for (const int us : {0, 1, 10, 100})
		for (const int threads : {2, 8, 15})
			b->Args({threads, us});
	b->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum)->UseRealTime();
}

BENCHMARK(BM_for_each)->Apply(cases);
BENCHMARK(BM_for_each_after_idle)->Apply(cases);

} // namespace

BENCHMARK_MAIN();
