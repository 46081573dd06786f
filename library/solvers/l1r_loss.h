// Primal coordinate descent for L1-regularized losses on the column
// problem.  The pass structure (random order, shrinking, restarts, the
// stopping rule, the halving line search and the summary) is shared; each
// loss supplies its derivatives, its Newton step, its line-search tests and
// its loss value through l1r_loss.
#ifndef L1R_LOSS_H
#define L1R_LOSS_H

#include "engine/task.h"
#include "linear.h"

// First and second derivative of the loss along one weight.
struct l1r_derivatives {
	double G;
	double H;
};

// A visit of column j calls derivatives(j) and newton_step; when the step
// is worth taking, begin_line_search(j), then try_step(j, ...) for the
// halved trials until one is accepted or the trials run out, and
// rebuild(w) after a search that failed.  A run still short of its
// tolerance near the pass limit also takes Newton steps on the free
// weights, which also call columns, curvature, loss_value and rebuild.
class l1r_loss {
public:
	virtual ~l1r_loss() = default;

	// Whether weight j carries the L1 penalty |w_j|.
	virtual bool penalized(int j) const = 0;
	// The derivatives along w_j at the current w.
	virtual l1r_derivatives derivatives(int j) = 0;
	// The Newton step for w_j from its derivatives.
	virtual double newton_step(int j, const l1r_derivatives &der, double w_j) const = 0;
	// Starts the line search of column j at the current w and the
	// derivatives just computed.
	virtual void begin_line_search(int j) = 0;
	// Whether the step d on w_j decreases the objective enough, where cond
	// is the change of the penalty minus the required decrease.  On
	// acceptance the cached scores follow w_j + d.
	virtual bool try_step(int j, double d, double cond) = 0;
	// Recomputes the cached scores from w after a failed line search or
	// at a trial of a Newton step on the free weights.
	virtual void rebuild(const double *w) = 0;
	// Brings the cached scores up to every accepted step, where the
	// parallel engine defers one; called at the end of every pass.
	virtual void settle() {}
	// The loss part of the objective at the current w.
	virtual double loss_value() const = 0;
	// The columns the loss is summed over.
	virtual const problem &columns() const = 0;
	// The second derivative of instance i's loss term in its score w'x_i at
	// the current w (for the squared hinge, the one on the side of w).
	virtual double curvature(int i) const = 0;
};

// Minimizes the penalties plus the loss over the n weights of w, starting
// from w0 or, when it is null, from w = 0, and prints the progress marks
// and the summary.  The loss must be set up for w = 0; l is the number of
// instances.  The run stops once a pass's largest violation is at most
// tol times that of the first pass from w = 0, or, from w0, tol times the
// largest violation of w = 0 itself.  Returns the number of passes.
int l1r_coordinate_descent(l1r_loss &loss, int n, int l, double *w, double tol, task_context &task,
                           const double *w0 = nullptr);

// The one-variable minimizer of |w_j + d| + G d + H d^2 / 2 over d.
double soft_threshold_step(double G, double H, double w_j);

#endif
