// Trust-region Newton optimizer with truncated conjugate gradient.
#ifndef TRON_H
#define TRON_H

#include "objective.h"

class TRON {
public:
	TRON(function *objective, double eps = 0.1, int max_iter = 1000);
	~TRON();

	void tron(double *w);
	void set_print_string(void (*print)(const char *text));

private:
	int trcg(double delta, double *g, double *s, double *r);
	void info(const char *fmt, ...);

	double eps;
	int max_iter;
	// Borrowed, not owned: the destructor leaves it alone, so it must outlive every tron() call.
	function *objective;
	// Null from construction until set_print_string stores a callback.
	void (*print_func)(const char *text);
};

#endif
