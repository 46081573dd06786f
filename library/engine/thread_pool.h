// The parallel engine's threads: a pool owned by one library call, whose
// workers are joined before the call returns.  Work is a batch of numbered
// items; the thread that hands in a batch works on it too, and may itself
// be running an item of an outer batch, so batches nest: a class's task
// can spread its sums over the pool while other classes' tasks run.
#ifndef THREAD_POOL_H
#define THREAD_POOL_H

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
	// thread.  With request, a thread that waits for the items of its batch
	// to end asks the host every few milliseconds, so that the calling
	// thread hears a stop request while the workers compute.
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
		const std::function<void(int)> *item;
		int count;
		int next = 0;  // the first item not yet handed out
		int ended = 0; // items ended, run or skipped
		std::exception_ptr error;
	};

	void work();
	// Wakes the workers to end and joins them.
	void stop();
	// Runs item i of b with the lock released.
	void run(batch &b, int i, std::unique_lock<std::mutex> &lock);
	// The oldest batch with items left; null if none.
	batch *open_batch();
	// Waits until every item of b has ended.
	void wait_for_items(batch &b, std::unique_lock<std::mutex> &lock);

	std::mutex mutex_;
	std::condition_variable work_ready_; // a batch came, or the pool stops
	std::condition_variable item_ended_;
	std::deque<batch *> batches_; // with items not yet handed out
	bool stopping_ = false;
	stop_flag *request_; // null: no host to ask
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
