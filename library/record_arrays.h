// The records and arrays that cross the interface, which callers release
// with free.  Running out of memory throws std::bad_alloc, as the
// library's own containers do.
#ifndef RECORD_ARRAYS_H
#define RECORD_ARRAYS_H

#include <cstdint>
#include <cstdlib>
#include <new>

#include "linear.h"

// An uninitialized array of count elements; null for none, so that an
// empty model holds no arrays.
template <class T> T *malloc_array(size_t count)
{
	if (count == 0)
		return nullptr;
	if (count > SIZE_MAX / sizeof(T))
		throw std::bad_alloc();
	T *array = (T *)malloc(sizeof(T) * count);
	if (!array)
		throw std::bad_alloc();
	return array;
}

// A model record with no arrays yet, so that it can be released at any
// point of its making.
inline model *new_empty_model()
{
	model *m = (model *)malloc(sizeof(model));
	if (!m)
		throw std::bad_alloc();
	*m = model{};
	return m;
}

#endif
