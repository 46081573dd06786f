// The pool of the parallel engine: every item runs once, nested batches
// finish, and a failing item is reported once with the pool still whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/thread_pool.h"

namespace {

TEST(ThreadPool, RunsEveryItemOnceInNestedBatches)
{
	for (const int threads : {1, 2, 5, 16}) {
		SCOPED_TRACE(std::to_string(threads) + " threads");
		thread_pool pool(threads);
		EXPECT_EQ(pool.threads(), threads);
		std::vector<std::atomic<int>> runs(40 * 30);
		pool.for_each(40, [&](int outer) {
			pool.for_each(30, [&](int inner) { runs[outer * 30 + inner]++; });
		});
		for (const auto &r : runs)
			EXPECT_EQ(r.load(), 1);
		pool.for_each(0, [](int) { FAIL(); });
	}
}

// Threads out of work stay awake only briefly: batches that come after the
// workers fell asleep, and items long enough that the thread waiting for
// them sleeps too, in nested batches, still run every item once.
TEST(ThreadPool, RunsEveryItemOnceAfterItsThreadsSlept)
{
	const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
	for (const int threads : {2, 4}) {
		SCOPED_TRACE(std::to_string(threads) + " threads");
		thread_pool pool(threads);
		for (int round = 0; round < 3; round++) {
			pause(); // longer than the workers stay awake
			std::vector<std::atomic<int>> runs(6 * 4);
			pool.for_each(6, [&](int outer) {
				pool.for_each(4, [&](int inner) {
					if (inner == 3)
						pause(); // the inner batch's thread sleeps till it
						         // ends
					runs[outer * 4 + inner]++;
				});
			});
			for (const auto &r : runs)
				EXPECT_EQ(r.load(), 1);
		}
	}
}

TEST(ThreadPool, FailingItemIsRethrownOnceAfterTheOthersEnded)
{
	for (const int threads : {1, 4}) {
		SCOPED_TRACE(std::to_string(threads) + " threads");
		thread_pool pool(threads);
		std::atomic<int> running{0}, ended{0};
		const auto item = [&](int i) {
			running++;
			if (i == 3)
				throw std::bad_alloc();
			ended++;
			running--;
		};
		EXPECT_THROW(pool.for_each(200, item), std::bad_alloc);
		EXPECT_EQ(running.load(), 1); // only the item that threw did not end
		// Alone, the calling thread begins no item after the failure.
		if (threads == 1) {
			EXPECT_EQ(ended.load(), 3);
		}
		// The pool still works after a failure.
		std::atomic<int> count{0};
		pool.for_each(10, [&](int) { count++; });
		EXPECT_EQ(count.load(), 10);
	}
}

} // namespace
