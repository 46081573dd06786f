// The sizes that a problem's records can hold.  Instance counts and
// feature numbers are int, and the bias feature takes the number after the
// last feature; the nodes of the rows lie in one block addressed by
// size_t, so the number of non-zeros has no limit of its own beyond that.
#ifndef PROBLEM_LIMITS_H
#define PROBLEM_LIMITS_H

#include <climits>
#include <cstddef>
#include <cstdint>

// Features numbered 1 to count, and the bias feature count + 1, are ints.
inline bool features_fit(size_t count) { return count < (size_t)INT_MAX; }

inline bool instances_fit(size_t count) { return count <= (size_t)INT_MAX; }

// The nodes of the rows of `instances` instances with `nonzeros` entries
// in all: every entry, then per row its bias node (when bias >= 0) and its
// terminator.  False when the count does not fit size_t.
inline bool row_block_nodes(size_t nonzeros, size_t instances, double bias, size_t &nodes)
{
	const size_t per_row = bias >= 0 ? 2 : 1;
	if (instances > (SIZE_MAX - nonzeros) / per_row)
		return false;
	nodes = nonzeros + per_row * instances;
	return true;
}

#endif
