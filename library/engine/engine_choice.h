// The engine of one training call, chosen once from the call's seed and
// thread count, with what it runs on: the pool of the parallel engine, or
// the random stream of the serial one.  Every training entry builds one
// and takes its engines from it.
#ifndef ENGINE_CHOICE_H
#define ENGINE_CHOICE_H

#include "engine/engine.h"
#include "engine/random_source.h"
#include "engine/thread_pool.h"

class engine_choice {
public:
	// nr_thread >= 1: the parallel engine on a pool of nr_thread threads,
	// seeded with seed; 0 (or less): the serial engine on the library's
	// generator seeded with seed.  stop, when not null, is the call's
	// request to stop, which every engine handed out polls.
	engine_choice(unsigned seed, int nr_thread, stop_flag *stop = nullptr);
	// The serial engine drawing from the C library's rand.
	static engine_choice process_rand();

	// The engine of one pass of work, its progress text to out.  The
	// serial stream starts again from the seed at every engine handed out
	// (the C library's rand goes on where it stands), so that each draws
	// as the first did: the search for C draws the same folds at every C.
	engine start(report &out);

private:
	engine_choice();

	stop_flag *stop_; // null: the call never stops
	optional_pool pool_;
	unsigned seed_;
	bool seeded_;          // false: the stream is the C library's rand
	random_source random_; // the serial engine's stream
};

#endif
