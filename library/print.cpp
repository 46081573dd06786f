// The print hook: every progress report of the library goes through the
// current print function.
#include <cstdio>

#include "linear.h"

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
