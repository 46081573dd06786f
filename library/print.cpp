// The print hook: every progress report of the library goes through the
// current print function.
#include <cstdarg>
#include <cstdio>

#include "linear_internal.h"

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

void info(const char *fmt, ...)
{
	char buf[8192];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(buf, sizeof buf, fmt, ap);
	va_end(ap);
	(*vordane_print_string)(buf);
}
