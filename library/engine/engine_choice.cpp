#include "engine/engine_choice.h"

engine_choice::engine_choice(unsigned seed, int nr_thread)
	: pool_(nr_thread), seed_(seed), seeded_(true), random_(seed)
{}

engine_choice::engine_choice()
	: pool_(0), seed_(0), seeded_(false), random_(random_source::process_rand())
{}

engine_choice engine_choice::process_rand() { return engine_choice(); }

engine engine_choice::start(report &out)
{
	if (thread_pool *pool = pool_.get())
		return engine::parallel(*pool, seed_, out);
	if (seeded_)
		random_ = random_source(seed_);
	return engine::serial(random_, out);
}
