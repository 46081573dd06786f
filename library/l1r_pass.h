// Primal coordinate descent for L1-regularized losses on the column
// problem.  The pass structure (random order, shrinking, restarts, the
// stopping rule, the halving line search and the summary) is shared; each
// loss supplies its derivatives, its Newton step, its line-search tests and
// its loss value through l1r_loss.
#ifndef L1R_PASS_H
#define L1R_PASS_H

#include "linear_internal.h"

// First and second derivative of the loss along one weight.
struct l1r_derivatives {
	double G;
	double H;
};

class l1r_loss {
public:
	virtual ~l1r_loss() = default;

	// Whether weight j carries the L1 penalty |w_j|.
	virtual bool penalized(int j) const = 0;
	// The derivatives along w_j at the current w; they also prepare the
	// line search of column j that may follow.
	virtual l1r_derivatives derivatives(int j) = 0;
	// The Newton step for w_j from its derivatives.
	virtual double newton_step(int j, const l1r_derivatives &der, double w_j) const = 0;
	// Trial number `trial` (counted from 0) of the step d on w_j, where
	// cond is the change of the penalty minus the required decrease.  On
	// acceptance the cached scores follow w_j + d.
	virtual bool try_step(int j, double d, double cond, int trial) = 0;
	// Recomputes the cached scores from w after a failed line search.
	virtual void rebuild(const double *w) = 0;
	// The loss part of the objective at the current w.
	virtual double loss_value() const = 0;
};

// Minimizes the penalties plus the loss over the n weights of w, starting
// from w = 0, and prints the progress marks and the summary.  The loss
// must be set up for w = 0.
void l1r_coordinate_descent(l1r_loss &loss, int n, int l, double *w, double tol);

// The one-variable minimizer of |w_j + d| + G d + H d^2 / 2 over d.
double soft_threshold_step(double G, double H, double w_j);

#endif
