// The random draws of training: the visiting orders of the randomized
// solvers and the folds of cross-validation.  A source either draws from
// the C library's rand, as the plain train and cross_validation entries
// do, or from a generator of its own, which leaves the process's rand
// state alone.  The library's generator is the additive
// lagged Fibonacci generator x_k = x_{k-3} + x_{k-31} (mod 2^32) that the
// GNU C library's rand uses, output x_k >> 1, with the same seeding: so a
// source seeded with s gives the very numbers that srand(s) followed by
// rand() would give there.
#ifndef RANDOM_SOURCE_H
#define RANDOM_SOURCE_H

#include <cstdint>

class random_source {
public:
	// Draws from the C library's rand.
	static random_source process_rand();
	// Draws from the library's own generator, seeded with seed.
	explicit random_source(unsigned seed);

	// A number in [0, 2^31 - 1].
	int next()
	{
		if (!own_)
			return process_draw();
		const uint32_t x = state_[front_] += state_[rear_];
		front_ = front_ + 1 == degree ? 0 : front_ + 1;
		rear_ = rear_ + 1 == degree ? 0 : rear_ + 1;
		return (int)(x >> 1);
	}

private:
	static const int degree = 31;    // lag of the older term
	static const int separation = 3; // lag of the newer term
	random_source() = default;
	static int process_draw();

	bool own_ = false;
	uint32_t state_[degree] = {};
	int front_ = separation; // x_{k-3} + x_{k-31} is written over x_{k-31}
	int rear_ = 0;
};

// The seed of the task at (fold, class) of a call seeded with seed: a fixed
// mix of the three, so that every task has a stream of its own whatever
// runs where.  fold is -1 outside cross-validation; class is -1 for a
// task that is not one class's.
unsigned task_seed(unsigned seed, int fold, int class_index);

#endif
