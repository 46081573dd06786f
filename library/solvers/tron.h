// Trust-region Newton optimizer with truncated conjugate gradient.
#ifndef TRON_H
#define TRON_H

#include "engine/report.h"
#include "engine/stop_flag.h"
#include "engine/thread_pool.h"
#include "solvers/objective.h"

// Minimizes a smooth objective from w = 0 or from a given start.  Each
// outer iteration solves the quadratic model inside a ball of radius delta
// by conjugate gradient, then accepts or rejects the step by comparing the
// actual reduction of f with the predicted one.  The objective is not
// owned; its operations update caches inside it, hence the non-const
// pointer.
class TRON {
public:
	// Reports its progress to out; polls stop, when not null, at every
	// iteration and every CG step.  The preconditioned CG shares the passes
	// over its vectors out on pool, when not null, with the same sums.
	// also, when not null, ends the run at the start or an accepted step
	// where it holds.
	TRON(function *objective, double eps, int max_iter, report &out, stop_flag *stop = nullptr,
	     thread_pool *pool = nullptr, const end_rule *also = nullptr);

	// Overwrites w (n doubles) with the last accepted iterate, starting
	// from w0 (null: from w = 0).  The run stops once |g(w)| <= eps |g(0)|:
	// the gradient norm at w = 0, not at w0, sets the scale, so that a
	// start close to the optimum (whose gradient is small) is not driven
	// further than a cold run would go, and one far from it (whose
	// gradient can exceed |g(0)|) is not accepted sooner.  With w0, origin
	// (when not null) gives f(0) and |g(0)|, which are then not evaluated;
	// origin_end (when not null) receives the values at 0 the run used.
	void tron(double *w, const double *w0 = nullptr, const objective_values *origin = nullptr,
	          objective_values *origin_end = nullptr);
	// Overwrites w with the last iterate of Newton steps from w0, each
	// taken to the exact minimum of f along the CG's direction, for an
	// objective that finds it (line_minimum).  For piecewise quadratics
	// with regions of high curvature, where the trust region, fitted to
	// the steepest piece, keeps the steps short; the objective hears of
	// each step (line_step) before its fun there.  The run ends once
	// |g(w)| <= eps |g(w0)| or the rule also holds, after max_iter steps,
	// or at a step that no longer lowers f.
	void newton(double *w, const double *w0);

private:
	using point = objective_values;

	// f and g at w, and |g|.
	point evaluate(const double *w, double *g);
	// Whether the run ends at w, with g the gradient there, |g| gnorm and
	// |g(0)| gnorm0.
	bool done(const double *w, const double *g, double gnorm, double gnorm0) const;
	// Sets w to the start, w0 or 0, and g to the gradient there, with f
	// and |g| there in first and f(0) and |g(0)|, whose norm is the scale
	// of the stopping rule, in at_zero (from origin, when not null, for a
	// start w0).  False, after the warning, when f or g is not finite at 0
	// or at the start.
	bool start(double *w, const double *w0, const point *origin, double *g, point &first,
	           point &at_zero);
	// What one solve of the trust-region sub-problem gave.
	struct cg_result {
		int iterations;
		double snorm; // the step's norm, in the metric of the trust region
	};
	// The step s inside the trust region of radius delta, by CG,
	// preconditioned when the objective offers its Hessian's diagonal; r
	// receives the residual -g - H s.
	cg_result trcg(double delta, const double *g, double *s, double *r);
	// The same with the preconditioner mixed from diag.
	cg_result preconditioned_cg(double delta, const double *g, const double *diag, double *s,
	                            double *r);

	double eps_;
	int max_iter_;
	function *objective_;
	report &out_;
	stop_flag *stop_;
	thread_pool *pool_;
	const end_rule *also_;
};

#endif
