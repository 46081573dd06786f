// The print hook: every progress report of the library goes through the
// current print function.
#include <cstdarg>
#include <cstdio>

#include "linear.h"
#include "print.h"

void print_string_stdout(const char *s)
{
	fputs(s, stdout);
	fflush(stdout);
}

void (*vordane_print_string)(const char *) = &print_string_stdout;

void set_print_string_function(void (*print_func)(const char *))
{
	vordane_print_string = print_func ? print_func : &print_string_stdout;
}

void print_formatted(void (*print)(const char *), const char *fmt, va_list ap)
{
	char buf[8192];
	vsnprintf(buf, sizeof buf, fmt, ap);
	(*print)(buf);
}

void info(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	print_formatted(vordane_print_string, fmt, ap);
	va_end(ap);
}
