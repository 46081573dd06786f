/*
 * Turns a seed and thread count into engines that borrow its pool or stream, so it must outlive
 * them.
 */
#include "engine/engine_choice.h"

engine_choice::engine_choice(unsigned seed, int nr_thread, stop_flag *stop)
	: stop_(stop), pool_(nr_thread, stop), seed_(seed), seeded_(true), random_(seed)
{}

engine_choice::engine_choice()
	: stop_(nullptr), pool_(0), seed_(0), seeded_(false), random_(random_source::process_rand())
{}

engine_choice engine_choice::process_rand() { return engine_choice(); }

engine engine_choice::start(report &out)
{
	if (thread_pool *pool = pool_.get())
		return engine::parallel(*pool, seed_, out, stop_);
	// Reseeding in place also rewinds serial engines handed out earlier, which point to random_.
	if (seeded_)
		random_ = random_source(seed_);
	return engine::serial(random_, out, stop_);
}
