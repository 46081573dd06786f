// The parallel engine's threads: a pool owned by one library call, whose
// workers are joined before the call returns.  Work is a batch of numbered
// items; the thread that hands in a batch works on it too, and may itself
// be running an item of an outer batch, so batches nest: a class's task
// can spread its sums over the pool while other classes' tasks run.
//
// Handing a batch to sleeping threads costs a wake-up each, tens of
// microseconds on a busy machine, which short batches (a sum over a few
// blocks, some 100 microseconds of work) cannot afford.  So a thread that
// ran out of work, a worker looking for items or a thread waiting for the
// end of its batch, stays awake for a short while, watching the pool's
// counters, before it sleeps on a condition variable; only sleeping
// threads are woken.  A pool idle for longer than that uses no CPU.
#ifndef THREAD_POOL_H
#define THREAD_POOL_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/stop_flag.h"

class thread_pool {
public:
	// threads in all, at most 1024: threads - 1 workers beside the calling
	// thread.  With request, a thread asks the host when it hands in a
	// batch, and while it waits for the batch's items to end, at every look
	// while it watches and every few milliseconds asleep, so that the
	// calling thread hears a stop request while the workers compute.
	explicit thread_pool(int threads, stop_flag *request = nullptr);
	~thread_pool();
	thread_pool(const thread_pool &) = delete;
	thread_pool &operator=(const thread_pool &) = delete;

	int threads() const { return (int)workers_.size() + 1; }

	// Calls item(i) for every i in [0, count) and returns when all have
	// ended.  When an item throws, the items not yet begun are skipped and
	// the first exception is thrown here, after every begun item ended.
	void for_each(int count, const std::function<void(int)> &item);

private:
	struct batch {
		batch(const std::function<void(int)> &f, int n) : item(&f), count(n) {}

		const std::function<void(int)> *item;
		int count;
		int next = 0;              // under mutex_: the first item not yet handed out
		std::atomic<int> ended{0}; // items ended, run or skipped
		std::atomic<bool> failed{false};
		std::exception_ptr error; // the first failure, set by the thread that failed first
	};
	struct claim {
		batch *b;
		int i;
	};

	void work();
	// Wakes the workers to end and joins them.
	void stop();
	// Hands out the next item of the oldest open batch; false if none.
	// Under mutex_.
	bool take(claim &c);
	// Hands out the next item of b; -1 when all were handed out.
	int take_from(batch &b);
	// Waits for an item (awake for a while, then asleep); false when the
	// pool stops.
	bool wait_for_item(claim &c);
	// Runs item i of b, or skips it after a failure, and ends it.
	void run(batch &b, int i);
	// Waits until every item of b has ended.
	void wait_for_items(batch &b);
	void sleep_until_ended(batch &b);

	std::mutex mutex_;
	std::condition_variable work_ready_; // a batch came, or the pool stops
	std::condition_variable item_ended_; // the last item of a batch ended
	std::deque<batch *> batches_;        // under mutex_: with items not yet handed out
	std::atomic<int> open_{0};           // batches_.size(), read without the lock
	std::atomic<unsigned> handed_in_{0}; // batches handed in, written under mutex_
	std::atomic<bool> stopping_{false};
	int sleepers_ = 0;            // under mutex_: workers asleep on work_ready_
	std::atomic<int> waiters_{0}; // threads asleep on item_ended_
	stop_flag *request_;          // null: no host to ask
	std::vector<std::thread> workers_;
};

// The pool that a thread count asks for: nr_thread threads when it is 1 or
// more, none for 0 (or less), where the work stays on the calling thread.
class optional_pool {
public:
	explicit optional_pool(int nr_thread, stop_flag *stop = nullptr)
	{
		if (nr_thread >= 1)
			pool_.emplace(nr_thread, stop);
	}

	// Null when there is no pool.
	thread_pool *get() { return pool_ ? &*pool_ : nullptr; }

private:
	std::optional<thread_pool> pool_;
};

#endif
