// The one random order of the library: every solver's visiting order and
// the folds of cross-validation come from the standard rand, so that a
// seed fixes every result.
#ifndef RANDOM_ORDER_H
#define RANDOM_ORDER_H

#include <cstdlib>
#include <utility>
#include <vector>

// Fisher-Yates shuffle of order[0..count), one rand draw per position.
inline void shuffle_prefix(std::vector<int> &order, int count)
{
	for (int i = 0; i < count; i++) {
		const int j = i + rand() % (count - i);
		std::swap(order[i], order[j]);
	}
}

#endif
