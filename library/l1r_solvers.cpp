// TEMPORARY STUB: replaced by the L1-regularized solvers.
#include "linear_internal.h"
void solve_l1r_l2_svc(problem *p, double *w, double, double, double) { for (int j = 0; j < p->n; j++) w[j] = 0; }
void solve_l1r_lr(const problem *p, double *w, double, double, double) { for (int j = 0; j < p->n; j++) w[j] = 0; }
