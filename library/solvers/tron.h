// Trust-region Newton optimizer with truncated conjugate gradient.
#ifndef TRON_H
#define TRON_H

#include "print.h"
#include "solvers/objective.h"

// Minimizes a smooth objective from w = 0.  Each outer iteration solves the
// quadratic model inside a ball of radius delta by conjugate gradient, then
// accepts or rejects the step by comparing the actual reduction of f with
// the predicted one.  The objective is not owned; its operations update
// caches inside it, hence the non-const pointer.
class TRON {
public:
	TRON(function *objective, double eps, int max_iter);
	~TRON();

	// Overwrites w (n doubles) with the last accepted iterate.
	void tron(double *w);
	void set_print_string(void (*print)(const char *text));

private:
	int trcg(double delta, const double *g, double *s, double *r);
	void info(const char *fmt, ...) LINEAR_PRINTF(2, 3);

	double eps;
	int max_iter;
	function *objective;
	void (*print_func)(const char *text);
};

#endif
