/*
 * Hands items to the pool, or loops over them until one throws.
 */
#include "engine/parallel_for.h"

void parallel_for(thread_pool *pool, int count, const std::function<void(int)> &item)
{
	if (pool) {
		pool->for_each(count, item);
		return;
	}
	for (int i = 0; i < count; i++)
		item(i);
}
