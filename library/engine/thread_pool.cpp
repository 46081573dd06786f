#include "engine/thread_pool.h"

#include <algorithm>

namespace {

// More threads than this would only contend for the cores.
const int max_threads = 1024;

} // namespace

thread_pool::thread_pool(int threads)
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
	item_ended_.wait(lock, [&b] { return b.ended == b.count; });
	if (b.error)
		std::rethrow_exception(b.error);
}
