// Work cut into numbered items, spread over a pool when the caller has
// one: the one place that decides between the pool and the calling
// thread, and the one grain below which work is not worth a thread.
#ifndef PARALLEL_FOR_H
#define PARALLEL_FOR_H

#include <cstddef>
#include <functional>

#include "engine/thread_pool.h"

// The fewest entries (non-zeros of a block of instances, of a piece of
// text, of a transpose's share) that a block of parallel work holds: a
// block of fewer entries costs more in a thread, handed out and joined,
// than its work saves.
constexpr size_t min_block_entries = (size_t)1 << 16;

// Calls item(i) for every i in [0, count): on the threads of pool, or in
// order on the calling thread when pool is null.  Exceptions are those of
// thread_pool::for_each.
void parallel_for(thread_pool *pool, int count, const std::function<void(int)> &item);

#endif
