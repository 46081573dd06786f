// The parallel engine's way on for the dual SVCs once their coordinate
// passes have been slow to converge.  A coordinate step changes one dual
// after another, each from the w its predecessor left, so the passes run
// on one thread, and on an ill-conditioned dual they need hundreds of
// them.  The finish minimizes a primal instead, by Newton steps whose sums
// spread over the pool, and reads the duals off its minimizer.
//
// The L2 loss's dual has the optimum of the L2-loss primal,
//   f(w) = 0.5 |w|^2 + sum_i C_i max(0, 1 - y_i w.x_i)^2,
// minimized by the trust-region method.  At any w, the duals
// a_i(w) = 2 C_i max(0, 1 - y_i w.x_i) give w(a) = sum_i a_i y_i x_i =
// w - grad f(w), and then every projected gradient of the dual,
// g_i = y_i w(a).x_i - 1 + a_i / (2 C_i), lies within |grad f(w) . x_i| of
// 0: it is -y_i grad f(w) . x_i where a_i > 0, and between that and 0
// where a_i = 0.
//
// The L1 loss's primal, the hinge, is not smooth.  Smoothed over a band of
// width mu below the margin (l2r_smoothed_hinge_fun), its duals
// a_i(w) = C_i min(1, max(0, (1 - y_i w.x_i) / mu)) again give
// w(a) = w - grad f(w), and at the smoothed minimizer every projected
// gradient g_i = y_i w(a).x_i - 1 of the dual is 0 where a_i is at a bound
// and lies in (-mu, 0) inside the box.  So for mu below eps / 2 the
// minimizer meets the rule, however the passes would have ended.  The
// smoothed primal is piecewise quadratic with curvature 1 / mu in the
// band; Newton steps with an exact line search minimize it, in stages of
// bands shrinking tenfold from the widest not above 1 to 0.4 eps, each
// from the last one's minimizer.  The duals of a point short of the
// minimizer can be far worse than the passes' (w(a) is then far from w),
// so a stage cut short by the budget leaves the last finished stage's.
//
// So for both losses the spread that the coordinate descent's rule bounds
// by eps, the projected gradient's largest value less its smallest, is
// known at every w from one pass over the data.  The Newton run ends once
// it is at most eps / 2, and the duals a(w) and w(a) are then checked
// against eps on every dual.
#ifndef DUAL_FINISH_H
#define DUAL_FINISH_H

#include <atomic>

#include "engine/task.h"
#include "linear.h"

// The dual of one two-class problem, its tables indexed by y_i + 1 (entry
// 0 for label -1, entry 2 for +1) as the coordinate descent keeps them.
struct svc_dual {
	const problem &prob;
	const signed char *y; // the labels, +1 or -1, by instance
	const double *cost;   // C_i
};

// The gradient G of a dual at a in [0, U], projected onto the box.
inline double projected_gradient(double a, double U, double G)
{
	if (a == 0)
		return G < 0 ? G : 0;
	if (a == U)
		return G > 0 ? G : 0;
	return G;
}

// Minimize the primal from w (prob.n weights, the passes' sum of
// a_i y_i x_i), then set alpha (prob.l duals) to a(w) and w to w(a).
// Return whether the duals meet the rule.  The work is added to passes,
// when not null, in passes over the data: for the L2 loss the primal's
// function evaluations, gradients and products; for the L1 loss its
// passes and its products' share of the data, which the finish spends at
// most budget of, about: a stage ends at its first look at the rule past
// the budget, leaving alpha and w as the last finished stage set them, or
// as they were.
bool l2loss_dual_finish(const svc_dual &dual, double eps, double *alpha, double *w,
                        task_context &task, std::atomic<long> *passes);
bool l1loss_dual_finish(const svc_dual &dual, double eps, int budget, double *alpha, double *w,
                        task_context &task, std::atomic<long> *passes);

#endif
