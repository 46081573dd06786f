/*
 * Makes one chosen allocation or thread start of a test executable fail. The forms of operator
 * new, the wrappers of the malloc family and pthread_create each ask fails_now first, which
 * numbers the event against the armed target. Target, count and result are atomics shared by the
 * whole process, so events on started threads count too, while the exemption belongs to one
 * thread.
 */
#include "failure_injection.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

// The allocator's own functions, behind the wrappers that the linker puts
// in the place of every call from the executable's objects
// (-Wl,--wrap=malloc and so on).
extern "C" void *__real_malloc(size_t size);
extern "C" void *__real_calloc(size_t count, size_t size);
extern "C" void *__real_realloc(void *p, size_t size);

namespace {

std::atomic<long> target{0}; // the event that fails; 0: not counting
std::atomic<long> counted{0};
std::atomic<bool> reached{false};
// A depth, not a flag, so that the end of an inner uncounted leaves the outer one in force.
thread_local int uncounted_depth = 0;

// Counts one event; true when it is the one to fail.
bool fails_now()
{
	if (uncounted_depth > 0 || target.load() == 0)
		return false;
	// fetch_add gives every event its own number even when threads race. With target 3, the third
	// event sees 2 + 1 and fails; the fourth sees 4 and goes through.
	if (counted.fetch_add(1) + 1 != target.load())
		return false;
	reached = true;
	return true;
}

// Size 0 becomes 1, because malloc(0) may return null, which or_throw would take for a failure.
// The real malloc is called so that one new is not counted twice.
void *allocate(size_t size) { return fails_now() ? nullptr : __real_malloc(size ? size : 1); }

void *allocate_aligned(size_t size, std::align_val_t alignment)
{
	if (fails_now())
		return nullptr;
	void *p = nullptr;
	// posix_memalign refuses an alignment below the size of a pointer.
	const size_t align = std::max((size_t)alignment, sizeof(void *));
	return posix_memalign(&p, align, size ? size : 1) == 0 ? p : nullptr;
}

template <class T> T *or_throw(T *p)
{
	if (!p)
		throw std::bad_alloc();
	return p;
}

} // namespace

namespace failure_injection {

void arm(long k)
{
	counted = 0;
	reached = false;
	// Stored last, since a nonzero target starts the counting.
	target = k;
}

// False ends the loop of fail_each: for a call of five events, first at k = 6.
bool disarm()
{
	target = 0;
	return reached.load();
}

uncounted::uncounted() { uncounted_depth++; }
uncounted::~uncounted() { uncounted_depth--; }

} // namespace failure_injection

extern "C" void *__wrap_malloc(size_t size) { return fails_now() ? nullptr : __real_malloc(size); }

extern "C" void *__wrap_calloc(size_t count, size_t size)
{
	return fails_now() ? nullptr : __real_calloc(count, size);
}

// An injected failure leaves the old block alone, as a real one does, so the caller still owns p.
extern "C" void *__wrap_realloc(void *p, size_t size)
{
	return fails_now() ? nullptr : __real_realloc(p, size);
}

// std::thread starts its threads here, from the C++ runtime; the
// executable's definition comes first in the lookup of every library.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                              void *(*start)(void *), void *argument) noexcept
{
	using create_function =
		int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
	// RTLD_NEXT skips this definition, which would otherwise call itself.
	static const auto next = (create_function)dlsym(RTLD_NEXT, "pthread_create");
	return fails_now() ? EAGAIN : next(thread, attributes, start, argument);
}

void *operator new(size_t size) { return or_throw(allocate(size)); }
void *operator new[](size_t size) { return or_throw(allocate(size)); }
void *operator new(size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return allocate(size); }
void *operator new(size_t size, std::align_val_t alignment)
{
	return or_throw(allocate_aligned(size, alignment));
}
void *operator new[](size_t size, std::align_val_t alignment)
{
	return or_throw(allocate_aligned(size, alignment));
}
void *operator new(size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
	return allocate_aligned(size, alignment);
}
void *operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
	return allocate_aligned(size, alignment);
}

// Every form can end in free, which takes memory from both malloc and posix_memalign.
void operator delete(void *p) noexcept { free(p); }
void operator delete[](void *p) noexcept { free(p); }
void operator delete(void *p, size_t) noexcept { free(p); }
void operator delete[](void *p, size_t) noexcept { free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { free(p); }
void operator delete(void *p, std::align_val_t) noexcept { free(p); }
void operator delete[](void *p, std::align_val_t) noexcept { free(p); }
void operator delete(void *p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void *p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { free(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { free(p); }
