// The context of one task as the plain training entries run it: draws from
// rand, text straight to the library's current print function.
#ifndef TESTS_SERIAL_TASK_H
#define TESTS_SERIAL_TASK_H

#include "engine/task.h"
#include "linear.h"

struct serial_task {
	random_source random = random_source::process_rand();
	report out{[](const char *text) { vordane_print_string(text); }};
	task_context context{random, out, nullptr};
};

#endif
