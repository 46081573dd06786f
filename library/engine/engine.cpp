/*
 * Runs numbered tasks in order on the caller's thread when pool_ is null, otherwise as one batch
 * on the pool.
 */
#include "engine/engine.h"

#include <vector>

engine::engine(random_source *random, thread_pool *pool, unsigned seed, int fold, report &out,
               stop_flag *stop)
	: random_(random), pool_(pool), seed_(seed), fold_(fold), out_(&out), stop_(stop)
{
	if (!random_)
		own_random_.emplace(seed);
}

engine engine::serial(random_source &random, report &out, stop_flag *stop)
{
	return engine(&random, nullptr, 0, -1, out, stop);
}

engine engine::parallel(thread_pool &pool, unsigned seed, report &out, stop_flag *stop)
{
	return engine(nullptr, &pool, seed, -1, out, stop);
}

engine engine::for_fold(int fold, report &out) const
{
	// A serial fold goes on drawing from the shared stream; a parallel one starts its own_random_
	// afresh from the same seed, and fold alone sets its task seeds apart.
	return engine(random_, pool_, seed_, fold, out, stop_);
}

void engine::run_tasks(int count, const std::function<void(int, task_context &)> &task) const
{
	if (!pool_) {
		for (int k = 0; k < count; k++) {
			poll_stop(stop_);
			task_context context{*random_, *out_, nullptr, stop_};
			task(k, context);
		}
		return;
	}
	std::vector<report> texts(count);
	pool_->for_each(count, [&](int k) {
		poll_stop(stop_);
		random_source random(task_seed(seed_, fold_, k));
		task_context context{random, texts[k], pool_, stop_};
		task(k, context);
	});
	// Reached only when for_each has not thrown, so a failed or stopped batch writes none of its
	// texts.
	for (const report &text : texts)
		out_->write(text.text().c_str());
}
