// A request to stop one call, set by the call's host (the user's Ctrl-C)
// or by its caller, and polled by the call's solvers, readers and writers
// at points between units of work (passes, CG steps, blocks, chunks,
// folds).  Only the thread that made the flag asks the host; the others
// read the flag alone, so that no worker ever calls into the host.  A poll
// that finds the flag set throws cancelled, which unwinds the call: its
// owners release what they hold and its pool is joined before it returns.
#ifndef STOP_FLAG_H
#define STOP_FLAG_H

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

// Why a call ended early: it was asked to stop.
class cancelled : public std::exception {
public:
	const char *what() const noexcept override { return "the call was stopped"; }
};

class stop_flag {
public:
	// Whether the host asks the call to stop; called on the thread that
	// made the flag only.
	using host_poll = std::function<bool()>;

	// A flag that only request sets.
	stop_flag() = default;
	// A flag that also asks host at every poll on this thread.
	explicit stop_flag(host_poll host) : host_(std::move(host)) {}
	stop_flag(const stop_flag &) = delete;
	stop_flag &operator=(const stop_flag &) = delete;

	void request() { requested_.store(true, std::memory_order_relaxed); }

	// On the thread that made the flag, sets it when the host asks to
	// stop; elsewhere nothing.
	void ask_host()
	{
		if (host_ && std::this_thread::get_id() == caller_ && host_())
			request();
	}

	bool requested()
	{
		ask_host();
		return requested_.load(std::memory_order_relaxed);
	}

	// Throws cancelled when the call was asked to stop.
	void poll()
	{
		if (requested())
			throw cancelled();
	}

private:
	host_poll host_;
	std::thread::id caller_ = std::this_thread::get_id();
	std::atomic<bool> requested_{false};
};

// The poll of a call that may have no flag (null): such a call never stops.
inline void poll_stop(stop_flag *stop)
{
	if (stop)
		stop->poll();
}

#endif
