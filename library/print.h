// The library's progress printing: every report goes through a print
// function, by default the hook that set_print_string_function installs.
#ifndef PRINT_H
#define PRINT_H

#include <cstdarg>

#if defined(__GNUC__)
#define LINEAR_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define LINEAR_PRINTF(f, a)
#endif

// Formats like vprintf into a buffer of 8192 characters (a longer text is
// cut) and passes the text to print.
void print_formatted(void (*print)(const char *), const char *fmt, va_list ap);

// Formats like printf into a buffer of 8192 characters and passes the text
// to the current print function.
void info(const char *fmt, ...) LINEAR_PRINTF(1, 2);

#endif
