// What the training driver dispatches to: the trust-region method on the
// two L2-regularized primal objectives, the dual coordinate descent of the
// L2-regularized SVCs, the Crammer-Singer solver, and the coordinate
// descent of the L1-regularized solvers on the column problem.  Each draws
// from its task's random source and reports to its task's text.  Every
// two-class solver takes a problem labelled +1/-1 (the L1-regularized ones
// its columns and its labels apart) and writes prob->n weights; the costs
// are those of the +1 and of the -1 instances.
#ifndef SOLVERS_H
#define SOLVERS_H

#include <atomic>

#include "engine/task.h"
#include "linear.h"
#include "solvers/column_problem.h"
#include "solvers/objective.h"

// Where the solver of one sub-problem starts, and what it keeps of where
// it ends.  With every pointer null a solver starts from w = 0 (the primal
// solvers) or alpha = 0 (the dual ones), exactly as it always did.
struct solver_start {
	const double *w = nullptr;     // primal start: prob->n weights
	const double *alpha = nullptr; // dual start, clipped into the box of the costs
	double *alpha_end = nullptr;   // receives the final dual variables
	// Gains the solver's passes over its data: the evaluations of f, its
	// gradient and Hessian-vector products of the trust-region method, the
	// outer passes of the coordinate descents.  Atomic, since the classes
	// of one training call solve side by side; a sum of counts is the same
	// in any order.
	std::atomic<long> *passes = nullptr;
	// The trust-region method's f(0) and |g(0)|, the scale of its stopping
	// rule, when known for a start w (null: evaluated), and where it puts
	// the values at 0 it used (null: not kept).
	const objective_values *origin = nullptr;
	objective_values *origin_end = nullptr;
	// For a dual start of the two-class dual SVCs: shrink from the first
	// pass the duals at a bound whose gradient points out of the box (as
	// if the last pass's extremes were 0), instead of visiting every one
	// until the extremes of a pass are known.  Near a solution most duals
	// rest at their bounds; the stopping rule is still met on every
	// variable, since only a pass over all of them ends the run.
	bool shrink_from_start = false;
	// A rule of the caller's that also ends the trust-region method's run
	// (null: its own rule alone).
	const end_rule *also = nullptr;
};

// Adds a solver's passes to start.passes, if it counts them.
inline void add_passes(const solver_start &start, long passes)
{
	if (start.passes)
		*start.passes += passes;
}

// Iterations of the trust-region method, and passes of the Crammer-Singer
// solver, before they give up.
const int primal_max_iter = 1000;
const int mcsvm_max_iter = 100000;

// Minimizes the objective by the trust-region Newton method, from start.w
// or w = 0.  Its stopping rule is relative to the gradient at w = 0 either
// way (see TRON::tron), which start.origin spares evaluating.
void solve_l2r_primal(function &objective, double eps, int max_iter, task_context &task, double *w,
                      const solver_start &start = {});

// Dual coordinate descent for L2-regularized L2-loss (L2R_L2LOSS_SVC_DUAL)
// or L1-loss (L2R_L1LOSS_SVC_DUAL) SVC, from start.alpha (prob->l duals,
// one per instance) or alpha = 0, with w = sum_i alpha_i y_i x_i; the final
// duals go to start.alpha_end.
void solve_l2r_l1l2_svc(const problem *prob, double *w, double eps, double cost_pos,
                        double cost_neg, int solver_type, task_context &task,
                        const solver_start &start = {});

// Crammer-Singer multi-class SVC on prob labelled with class numbers
// 0..nr_class-1, one cost per class; writes the n x nr_class weights of w,
// laid out w[(j - 1) * nr_class + k].  The duals alpha_i^k, at
// [i * nr_class + k], start from start.alpha or 0 and end in
// start.alpha_end.
void solve_mcsvm_cs(const problem *prob, int nr_class, const double *class_cost, double eps,
                    int max_iter, double *w, task_context &task, const solver_start &start = {});

// Primal coordinate descent on the column problem for L1-regularized
// L2-loss SVC and L1-regularized logistic regression.  col_prob is read
// only, so that every class of one training call shares it; y holds the
// +1/-1 labels of the sub-problem by instance, numbered as the column
// entries are (its own labels in col_prob->y are not read).  They start
// from start.w or w = 0, with their stopping rule relative to the
// violation at w = 0 either way (see l1r_coordinate_descent).
void solve_l1r_l2_svc(const problem *col_prob, const int *y, double *w, double tol, double cost_pos,
                      double cost_neg, task_context &task, const solver_start &start = {});
void solve_l1r_lr(const problem *col_prob, const int *y, double *w, double tol, double cost_pos,
                  double cost_neg, task_context &task, const solver_start &start = {});

// The entry points one training run dispatches to: the library's own
// (library_solvers), or others that a test puts in their place.
struct solver_entries {
	decltype(&solve_l2r_primal) l2r_primal;
	decltype(&solve_l2r_l1l2_svc) l2r_l1l2_svc;
	decltype(&solve_mcsvm_cs) mcsvm_cs;
	decltype(&solve_l1r_l2_svc) l1r_l2_svc;
	decltype(&solve_l1r_lr) l1r_lr;
};

extern const solver_entries library_solvers;

#endif
