// How a training call runs its tasks (a class's sub-problem, a fold).
// The serial engine runs them in order on the calling thread, all drawing
// from one random source and printing as they go: the order of work of
// the plain entries.  The parallel engine runs them on a pool, each with a
// random source seeded by its position (fold, class) and a text of its
// own, which reaches the call's output in task order once the tasks have
// ended; nothing it computes depends on which thread ran what.
#ifndef ENGINE_H
#define ENGINE_H

#include <functional>
#include <optional>

#include "engine/task.h"

class engine {
public:
	// stop, when not null, is polled before every task and handed to it.
	static engine serial(random_source &random, report &out, stop_flag *stop = nullptr);
	static engine parallel(thread_pool &pool, unsigned seed, report &out,
	                       stop_flag *stop = nullptr);

	// The engine of the training inside fold f, whose text goes to out.
	engine for_fold(int fold, report &out) const;

	// Runs task(k, context) for k in [0, count).
	void run_tasks(int count, const std::function<void(int, task_context &)> &task) const;

	// The draws of the work before any task, the folds' shuffle: the
	// serial engine's one stream, or the parallel engine's own stream
	// seeded as the serial engine would be.
	random_source &call_random() { return random_ ? *random_ : *own_random_; }

	thread_pool *pool() const { return pool_; }
	report &out() const { return *out_; }
	stop_flag *stop() const { return stop_; }

private:
	engine(random_source *random, thread_pool *pool, unsigned seed, int fold, report &out,
	       stop_flag *stop);

	random_source *random_;                   // serial: the shared stream
	std::optional<random_source> own_random_; // parallel: the call's stream
	thread_pool *pool_;                       // null: serial
	unsigned seed_;
	int fold_; // -1 outside cross-validation
	report *out_;
	stop_flag *stop_; // null: the call never stops
};

#endif
