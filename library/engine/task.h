// What one task of a training call works with.
#ifndef TASK_H
#define TASK_H

#include "engine/random_source.h"
#include "engine/report.h"
#include "engine/stop_flag.h"
#include "engine/thread_pool.h"

struct task_context {
	random_source &random;     // the task's random draws
	report &out;               // the task's progress text
	thread_pool *pool;         // for the task's own sums; null in the serial engine
	stop_flag *stop = nullptr; // the call's request to stop; null: it never stops
};

#endif
