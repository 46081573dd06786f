#include "engine/random_source.h"

#include <cstdlib>

random_source random_source::process_rand() { return random_source(); }

int random_source::process_draw() { return rand(); }

random_source::random_source(unsigned seed) : own_(true)
{
	// The first word is the seed (0 counts as 1); the others follow by the
	// minimal standard generator x <- 16807 x mod (2^31 - 1), computed by
	// Schrage's method so that no product overflows.  Warming up discards
	// ten rounds of the state.
	if (seed == 0)
		seed = 1;
	state_[0] = seed;
	// The recurrence runs on the seed's 32 bits read as a signed number.
	int32_t word = (int32_t)seed;
	for (int i = 1; i < degree; i++) {
		const int64_t hi = word / 127773;
		const int64_t lo = word % 127773;
		word = (int32_t)(16807 * lo - 2836 * hi);
		if (word < 0)
			word += 2147483647;
		state_[i] = (uint32_t)word;
	}
	for (int i = 0; i < 10 * degree; i++)
		next();
}

namespace {

// The finalizer of the SplitMix64 generator: a bijection on 64 bits whose
// every output bit depends on every input bit.
uint64_t mix(uint64_t x)
{
	x += 0x9e3779b97f4a7c15ULL;
	x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
	x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
	return x ^ (x >> 31);
}

} // namespace

unsigned task_seed(unsigned seed, int fold, int class_index)
{
	uint64_t h = mix(seed);
	h = mix(h ^ (uint32_t)(fold + 1));
	h = mix(h ^ (uint32_t)(class_index + 1));
	return (unsigned)(h >> 32);
}
