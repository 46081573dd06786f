// Where a task's progress text goes: straight to a print function, as the
// serial engine prints, or into a text of its own, which the parallel
// engine prints from the calling thread in task order.
#ifndef REPORT_H
#define REPORT_H

#include <string>

#if defined(__GNUC__)
#define LINEAR_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define LINEAR_PRINTF(f, a)
#endif

class report {
public:
	// Passes every text to print at once.
	explicit report(void (*print)(const char *)) : print_(print) {}
	// Keeps every text.
	report() = default;

	void write(const char *text);
	// Formats like printf into a buffer of 8192 characters (a longer text
	// is cut) and writes the text.
	void printf(const char *fmt, ...) LINEAR_PRINTF(2, 3);
	// The text kept so far.
	const std::string &text() const { return text_; }
	// Whether texts go straight to print.
	bool prints_to(void (*print)(const char *)) const { return print_ == print; }

private:
	void (*print_)(const char *) = nullptr;
	std::string text_;
};

#endif
