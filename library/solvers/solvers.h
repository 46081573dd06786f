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

#include "engine/task.h"
#include "linear.h"
#include "solvers/column_problem.h"
#include "solvers/objective.h"

// Iterations of the trust-region method, and passes of the Crammer-Singer
// solver, before they give up.
const int primal_max_iter = 1000;
const int mcsvm_max_iter = 100000;

// Minimizes the objective from w = 0 by the trust-region Newton method.
void solve_l2r_primal(function &objective, double eps, int max_iter, task_context &task, double *w);

// Dual coordinate descent for L2-regularized L2-loss (L2R_L2LOSS_SVC_DUAL)
// or L1-loss (L2R_L1LOSS_SVC_DUAL) SVC.
void solve_l2r_l1l2_svc(const problem *prob, double *w, double eps, double cost_pos,
                        double cost_neg, int solver_type, task_context &task);

// Crammer-Singer multi-class SVC on prob labelled with class numbers
// 0..nr_class-1, one cost per class; writes the n x nr_class weights of w,
// laid out w[(j - 1) * nr_class + k].
void solve_mcsvm_cs(const problem *prob, int nr_class, const double *class_cost, double eps,
                    int max_iter, double *w, task_context &task);

// Primal coordinate descent on the column problem for L1-regularized
// L2-loss SVC and L1-regularized logistic regression.  col_prob is read
// only, so that every class of one training call shares it; y holds the
// +1/-1 labels of the sub-problem by instance, numbered as the column
// entries are (its own labels in col_prob->y are not read).
void solve_l1r_l2_svc(const problem *col_prob, const int *y, double *w, double tol, double cost_pos,
                      double cost_neg, task_context &task);
void solve_l1r_lr(const problem *col_prob, const int *y, double *w, double tol, double cost_pos,
                  double cost_neg, task_context &task);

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
