#include "engine/thread_pool.h"

#include <algorithm>
#include <chrono>

namespace {

// More threads than this would only contend for the cores.
const int max_threads = 1024;

// How often a waiting thread asks the host: well within the second a user
// waits for Ctrl-C to act, and rare beside the work it waits for.
const std::chrono::milliseconds host_tick(20);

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

thread_pool::batch *thread_pool::open_batch()
{
	return batches_.empty() ? nullptr : batches_.front();
}

void thread_pool::run(batch &b, int i, std::unique_lock<std::mutex> &lock)
{
	if (++b.next == b.count)
		batches_.erase(std::find(batches_.begin(), batches_.end(), &b));
	const bool skip = (bool)b.error;
	lock.unlock();
	std::exception_ptr error;
	if (!skip) {
		try {
			(*b.item)(i);
		} catch (...) {
			error = std::current_exception();
		}
	}
	lock.lock();
	if (error && !b.error)
		b.error = error;
	if (++b.ended == b.count)
		item_ended_.notify_all();
}

void thread_pool::work()
{
	std::unique_lock<std::mutex> lock(mutex_);
	for (;;) {
		work_ready_.wait(lock, [this] { return stopping_ || open_batch(); });
		if (stopping_)
			return;
		batch &b = *open_batch();
		run(b, b.next, lock);
	}
}

void thread_pool::wait_for_items(batch &b, std::unique_lock<std::mutex> &lock)
{
	const auto ended = [&b] { return b.ended == b.count; };
	if (!request_) {
		item_ended_.wait(lock, ended);
		return;
	}
	while (!item_ended_.wait_for(lock, host_tick, ended)) {
		lock.unlock();
		request_->ask_host();
		lock.lock();
	}
}

void thread_pool::for_each(int count, const std::function<void(int)> &item)
{
	if (count <= 0)
		return;
	batch b{&item, count, 0, 0, nullptr};
	std::unique_lock<std::mutex> lock(mutex_);
	batches_.push_back(&b);
	if (!workers_.empty() && count > 1)
		work_ready_.notify_all();
	while (b.next < b.count)
		run(b, b.next, lock);
	wait_for_items(b, lock);
	if (b.error)
		std::rethrow_exception(b.error);
}
