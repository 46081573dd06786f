// Arrays of the records that cross the interface, which callers release
// with free.
#ifndef RECORD_ARRAYS_H
#define RECORD_ARRAYS_H

#include <cstdlib>

// An uninitialized array of count elements; null for none, so that an
// empty model holds no arrays.
template <class T> T *malloc_array(size_t count)
{
	return count ? (T *)malloc(sizeof(T) * count) : nullptr;
}

#endif
