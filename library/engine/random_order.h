// The one random order of the library: every solver's visiting order and
// the folds of cross-validation are shuffled by it, from a random source
// that a seed fixes.
#ifndef RANDOM_ORDER_H
#define RANDOM_ORDER_H

#include <utility>
#include <vector>

#include "engine/random_source.h"

// Fisher-Yates shuffle of order[0..count), one draw per position.
inline void shuffle_prefix(std::vector<int> &order, int count, random_source &random)
{
	for (int i = 0; i < count; i++) {
		const int j = i + random.next() % (count - i);
		std::swap(order[i], order[j]);
	}
}

#endif
