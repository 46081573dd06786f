/*
 * Formats progress text and either prints it at once or appends it to text_.
 */
#include "engine/report.h"

#include <cstdarg>

void report::write(const char *text)
{
	if (print_)
		print_(text);
	else
		text_ += text;
}

void report::printf(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	char buf[8192];
	// The terminating null takes one place, so at most 8191 characters remain.
	vsnprintf(buf, sizeof buf, fmt, ap);
	va_end(ap);
	write(buf);
}
