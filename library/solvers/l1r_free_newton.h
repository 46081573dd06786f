// A Newton step on the free weights of an L1-regularized problem: those
// that are non-zero, or unpenalized.  On the orthant of the current signs
// the penalty is linear, so the objective is smooth there (piecewise
// quadratic for the squared hinge) and Newton's method moves all free
// weights together, where coordinate descent crawls along the valleys of
// nearly proportional columns.
#ifndef L1R_FREE_NEWTON_H
#define L1R_FREE_NEWTON_H

#include <vector>

#include "solvers/l1r_loss.h"

// Moves the weights of w listed in free by the Newton step on their
// orthant, halved until the objective decreases; a weight that would
// change sign stops at 0.  Returns whether it moved w; either way the
// loss's cached scores follow w.
bool l1r_free_newton_step(l1r_loss &loss, const std::vector<int> &free, double *w);

#endif
