#include "engine/thread_pool.h"

#include <algorithm>
#include <chrono>

namespace {

// More threads than this would only contend for the cores.
const int max_threads = 1024;

// How often a waiting thread asks the host: well within the second a user
// waits for Ctrl-C to act, and rare beside the work it waits for.
const std::chrono::milliseconds host_tick(20);

// How long a thread out of work stays awake before it sleeps: longer than
// the gaps between the batches of one sum, and longer than a wake-up,
// which can take 100-200 microseconds on a virtual machine: with a window
// shorter than that, one batch that waited for a woken thread let the
// others fall asleep meanwhile, and every later batch paid the wake-up
// again.  Short beside a wake-up's cost in a longer idle time.
const std::chrono::microseconds awake_time(200);

// Watches ready() for awake_time; whether it came true.
template <class Ready> bool watch(Ready ready)
{
	const auto until = std::chrono::steady_clock::now() + awake_time;
	while (!ready()) {
		if (std::chrono::steady_clock::now() > until)
			return false;
		// The core goes to any thread that is ready, one of the pool's
		// that is running an item or another program's: on a busy
		// machine a thread that spins on the core of a thread it waits
		// for holds up the very work it waits for.
		std::this_thread::yield();
	}
	return true;
}

// Locks m, held only for a few instructions at a time by threads that
// hand out items, without sleeping on it while that is short.
void lock_soon(std::mutex &m)
{
	if (!watch([&m] { return m.try_lock(); }))
		m.lock();
}

} // namespace

thread_pool::thread_pool(int threads, stop_flag *request) : request_(request)
{
	try {
		for (int t = 1; t < std::min(threads, max_threads); t++)
			workers_.emplace_back([this] { work(); });
	} catch (...) {
		stop(); // the workers started so far
		throw;
	}
}

thread_pool::~thread_pool() { stop(); }

void thread_pool::stop()
{
	{
		const std::lock_guard<std::mutex> lock(mutex_);
		stopping_ = true;
	}
	work_ready_.notify_all();
	for (std::thread &worker : workers_)
		worker.join();
	workers_.clear();
}

int thread_pool::take_from(batch &b)
{
	if (b.next == b.count)
		return -1;
	if (++b.next == b.count) {
		batches_.erase(std::find(batches_.begin(), batches_.end(), &b));
		open_.store((int)batches_.size(), std::memory_order_relaxed);
	}
	return b.next - 1;
}

bool thread_pool::take(claim &c)
{
	if (batches_.empty())
		return false;
	c.b = batches_.front();
	c.i = take_from(*c.b);
	return true;
}

bool thread_pool::wait_for_item(claim &c)
{
	bool taken = false;
	// Awake, a worker takes the lock only when it is free, so that it
	// never sleeps on the lock while it watches.
	const auto awake = [&] {
		if (stopping_.load(std::memory_order_relaxed))
			return true;
		if (open_.load(std::memory_order_relaxed) == 0 || !mutex_.try_lock())
			return false;
		taken = take(c);
		mutex_.unlock();
		return taken;
	};
	for (;;) {
		// A batch handed in while it watched, even one whose items others
		// took, keeps a worker awake for another while: the next is near.
		for (unsigned seen = handed_in_.load(std::memory_order_relaxed); !watch(awake);) {
			const unsigned now = handed_in_.load(std::memory_order_relaxed);
			if (now == seen)
				break;
			seen = now;
		}
		if (taken || stopping_)
			return taken;
		std::unique_lock<std::mutex> lock(mutex_);
		if (take(c))
			return true;
		// Woken by the next batch, it watches again: when it wakes too late
		// for that batch's items, it is awake for the next one.
		const unsigned seen = handed_in_.load(std::memory_order_relaxed);
		sleepers_++;
		work_ready_.wait(lock, [&] {
			return stopping_ || handed_in_.load(std::memory_order_relaxed) != seen;
		});
		sleepers_--;
		if (stopping_ || take(c))
			return !stopping_;
	}
}

void thread_pool::work()
{
	claim c;
	while (wait_for_item(c))
		run(*c.b, c.i);
}

void thread_pool::run(batch &b, int i)
{
	if (!b.failed.load(std::memory_order_relaxed)) {
		try {
			(*b.item)(i);
		} catch (...) {
			if (!b.failed.exchange(true))
				b.error = std::current_exception();
		}
	}
	// Once the last item ended, b may be gone: only the pool is touched.
	const int count = b.count;
	if (b.ended.fetch_add(1) + 1 == count && waiters_.load() > 0) {
		// The lock orders this wake-up after the waiter's last look at
		// the counter, so that it cannot be lost.
		{
			const std::lock_guard<std::mutex> lock(mutex_);
		}
		item_ended_.notify_all();
	}
}

void thread_pool::sleep_until_ended(batch &b)
{
	const auto ended = [&b] { return b.ended.load() == b.count; };
	std::unique_lock<std::mutex> lock(mutex_);
	// Counted before the last look at the counter: the thread that ends
	// the last item then sees it and wakes this one.
	waiters_++;
	if (!request_) {
		item_ended_.wait(lock, ended);
	} else {
		while (!item_ended_.wait_for(lock, host_tick, ended)) {
			lock.unlock();
			request_->ask_host();
			lock.lock();
		}
	}
	waiters_--;
}

void thread_pool::wait_for_items(batch &b)
{
	// Awake, the thread asks the host at every look, as it does at every
	// tick asleep: the items it waits for may be all it is doing.
	const auto ended = [&b, this] {
		if (request_)
			request_->ask_host();
		return b.ended.load(std::memory_order_acquire) == b.count;
	};
	if (!watch(ended))
		sleep_until_ended(b);
}

void thread_pool::for_each(int count, const std::function<void(int)> &item)
{
	if (count <= 0)
		return;
	// The host is asked at least once a batch, whatever share of it this
	// thread gets to run.
	if (request_)
		request_->ask_host();
	batch b(item, count);
	int wake = 0, asleep = 0;
	lock_soon(mutex_);
	{
		const std::lock_guard<std::mutex> lock(mutex_, std::adopt_lock);
		batches_.push_back(&b);
		open_.store((int)batches_.size(), std::memory_order_relaxed);
		handed_in_.store(handed_in_.load(std::memory_order_relaxed) + 1,
		                 std::memory_order_relaxed);
		asleep = sleepers_;
		wake = std::min(asleep, count - 1);
	}
	if (wake == asleep && wake > 0)
		work_ready_.notify_all();
	else
		for (int k = 0; k < wake; k++)
			work_ready_.notify_one();
	for (;;) {
		int i;
		lock_soon(mutex_);
		{
			const std::lock_guard<std::mutex> lock(mutex_, std::adopt_lock);
			i = take_from(b);
		}
		if (i < 0)
			break;
		run(b, i);
	}
	wait_for_items(b);
	if (b.error)
		std::rethrow_exception(b.error);
}
