// Failure injection for the tests of running out of memory: from arm(k)
// on, the allocations of the code under test and the threads it starts
// are counted, and the k-th of them fails, once.  Counted are operator new
// in every form (the throwing forms throw std::bad_alloc, the nothrow
// forms return null), malloc, calloc and realloc as called from the
// objects of a test executable linked with the wrappers (they return
// null), and pthread_create (it returns EAGAIN, so that std::thread's
// constructor throws std::system_error).  The allocations of the shared
// system libraries on their own behalf (the C library's streams, the
// exception objects of the C++ runtime) are the host's, not counted.
#ifndef FAILURE_INJECTION_H
#define FAILURE_INJECTION_H

#include <new>
#include <optional>
#include <system_error>

#include <gtest/gtest.h>

namespace failure_injection {

// Counts from zero and fails the k-th counted event (k >= 1).
void arm(long k);
// Stops counting; whether the k-th event came, and so failed.
bool disarm();

// While one lives, the calling thread's allocations are not counted: the
// host's own part of a call (the fake of the extension modules' host).
class uncounted {
public:
	uncounted();
	~uncounted();
	uncounted(const uncounted &) = delete;
	uncounted &operator=(const uncounted &) = delete;
};

// How a call under test ended: answered, or by an exception of the kind
// that running out of memory throws (std::bad_alloc) or that a thread
// that cannot start throws (std::system_error); anything else is other.
enum class ending { answered, bad_alloc, system_error, other };

// Runs call, catching what it throws into the ending; the answer is kept
// only when the call returns.
template <class Call> auto run_call(Call call, ending &how) -> std::optional<decltype(call())>
{
	how = ending::answered;
	try {
		return call();
	} catch (const std::bad_alloc &) {
		how = ending::bad_alloc;
	} catch (const std::system_error &) {
		how = ending::system_error;
	} catch (...) {
		how = ending::other;
	}
	return std::nullopt;
}

// Runs call with the k-th counted event failing, for k = 1, 2, ..., until
// a run in which the k-th event never came: every event of the call was
// failed once, and the last run is the call undisturbed.  Only the call is
// counted.  After each run, check(answer, how, failed) checks the outcome:
// the answer (a std::optional, empty when the call threw), how the call
// ended, and whether the failure came.  Stops at the first run that the
// check finds wrong (reports a failure).  Returns the number of runs that failed an event.
template <class Call, class Check> long fail_each(Call call, Check check)
{
	const auto parts = [] {
		return ::testing::UnitTest::GetInstance()
		        ->current_test_info()
		        ->result()
		        ->total_part_count();
	};
	const int parts_before = parts();
	for (long k = 1;; k++) {
		ending how;
		arm(k);
		auto answer = run_call(call, how);
		const bool failed = disarm();
		check(answer, how, failed);
		if (!failed || parts() != parts_before)
			return k - 1;
	}
}

} // namespace failure_injection

#endif
