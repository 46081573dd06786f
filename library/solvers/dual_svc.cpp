// Dual coordinate descent with shrinking for L2-regularized L1-loss and
// L2-loss SVC:
//   min_a 0.5 a'(Q + D)a - e'a  s.t. 0 <= a_i <= U_i,  Q_ij = y_i y_j x_i'x_j,
// with D_ii = 0.5/C_i, U_i = inf for the L2 loss and D_ii = 0, U_i = C_i for
// the L1 loss.  w = sum_i a_i y_i x_i is kept current after every step.
// A warm start takes earlier duals clipped into [0, U_i]: a feasible
// point, from which the stopping rule (an absolute violation) keeps its
// meaning.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "solvers/coordinate_descent.h"
#include "solvers/dual_finish.h"
#include "solvers/solvers.h"
#include "solvers/sparse_row.h"

namespace {

// The parallel engine judges after stall_check passes whether they stall:
// where the largest violation of their second half is above stall_share
// of the first half's.  Most problems' violations fall by half a pass,
// and text's to 0.27-0.28 over the first four (types 1 and 3), where
// Fashion-MNIST's stay at 0.85-0.96 and a synthetic set's at 0.87; where
// they stall, the first passes are a large part of the time.  The L2 loss
// turns to the primal after primal_after passes in any case.
const int stall_check = 4;
const double stall_share = 0.5;
const int primal_after = 50;

class dual_svc {
public:
	dual_svc(const problem &prob, double *w, double eps, double cost_pos, double cost_neg,
	         int solver_type, task_context &task);

	// Starts from alpha (prob.l duals) instead of alpha = 0; with shrink,
	// the first pass already sets aside the duals that rest at a bound.
	void start_from(const double *alpha, bool shrink);
	const std::vector<double> &alpha() const { return alpha_; }

	double run_pass();
	verdict judge(double violation, int pass);
	void restart();
	void report(int passes) const;
	bool converged() const { return converged_; }
	// Whether the loss is the hinge, whose duals are bounded by C.
	bool l1_loss() const { return std::isfinite(upper_[2]); }
	// Whether the largest violation of the second half of the passes so
	// far is above stall_share of the first half's: a dual the passes are
	// slow to solve.
	bool stalling() const
	{
		const auto half = violations_.begin() + (ptrdiff_t)(violations_.size() / 2);
		const double first = *std::max_element(violations_.begin(), half);
		return *std::max_element(half, violations_.end()) > first * stall_share;
	}
	// The duals and w of the primal's optimum, found by Newton steps on
	// task's pool (see dual_finish), in at most budget passes for the L1
	// loss.
	void primal_finish(task_context &task, int budget, std::atomic<long> *passes)
	{
		if (!l1_loss()) {
			const double cost[3] = {0.5 / diag_[0], 0, 0.5 / diag_[2]};
			const svc_dual dual{prob_, y_.data(), cost};
			converged_ =
				l2loss_dual_finish(dual, eps_, alpha_.data(), w_, task, passes);
			return;
		}
		const svc_dual dual{prob_, y_.data(), upper_};
		converged_ =
			l1loss_dual_finish(dual, eps_, budget, alpha_.data(), w_, task, passes);
	}

private:
	// Whether a_i, at a bound with its gradient G pointing out of the box
	// further than the last pass's extremes, can rest.
	bool rests(double a, double U, double G) const
	{
		return a == 0 ? G > M_old_ : a == U && G < m_old_;
	}

	const problem &prob_;
	task_context &task_;
	double *w_;
	const double eps_;
	// Tables indexed by y_i + 1: entry 0 for label -1, entry 2 for +1.
	double diag_[3];
	double upper_[3];
	std::vector<double> alpha_, QD_;
	std::vector<signed char> y_;
	active_set active_;
	// The extremes of the projected gradient in this pass, and the
	// shrinking thresholds from the last.
	double M_new_ = 0, m_new_ = 0;
	double M_old_ = INFINITY, m_old_ = -INFINITY;
	bool converged_ = false;
	std::vector<double> violations_; // of every pass
};

dual_svc::dual_svc(const problem &prob, double *w, double eps, double cost_pos, double cost_neg,
                   int solver_type, task_context &task)
	: prob_(prob), task_(task), w_(w),
	  eps_(eps), diag_{0.5 / cost_neg, 0, 0.5 / cost_pos}, upper_{INFINITY, 0, INFINITY},
	  alpha_(prob.l, 0.0), QD_(prob.l), y_(prob.l), active_(prob.l)
{
	if (solver_type == L2R_L1LOSS_SVC_DUAL) {
		diag_[0] = diag_[2] = 0;
		upper_[0] = cost_neg;
		upper_[2] = cost_pos;
	}
	std::fill(w, w + prob.n, 0.0);
	for (int i = 0; i < prob.l; i++) {
		y_[i] = prob.y[i] > 0 ? +1 : -1;
		QD_[i] = diag_[y_[i] + 1] + sparse_sq_norm(prob.x[i]);
	}
}

void dual_svc::start_from(const double *alpha, bool shrink)
{
	if (shrink)
		M_old_ = m_old_ = 0;
	for (int i = 0; i < prob_.l; i++) {
		alpha_[i] = std::min(std::max(alpha[i], 0.0), upper_[y_[i] + 1]);
		if (alpha_[i] != 0)
			sparse_axpy(alpha_[i] * y_[i], prob_.x[i], w_);
	}
}

double dual_svc::run_pass()
{
	M_new_ = -INFINITY;
	m_new_ = INFINITY;
	active_.shuffle(task_.random);
	for (int s = 0; s < active_.size(); s++) {
		const int i = active_[s];
		const int yi = y_[i];
		const double G = yi * sparse_dot(w_, prob_.x[i]) - 1 + diag_[yi + 1] * alpha_[i];
		const double U = upper_[yi + 1];
		if (rests(alpha_[i], U, G)) {
			active_.remove(s);
			s--;
			continue;
		}
		const double PG = projected_gradient(alpha_[i], U, G);
		M_new_ = std::max(M_new_, PG);
		m_new_ = std::min(m_new_, PG);
		if (fabs(PG) > rounding_noise) {
			const double old = alpha_[i];
			alpha_[i] = std::min(std::max(old - G / QD_[i], 0.0), U);
			sparse_axpy((alpha_[i] - old) * yi, prob_.x[i], w_);
		}
	}
	return M_new_ - m_new_;
}

verdict dual_svc::judge(double violation, int)
{
	violations_.push_back(violation);
	if (violation <= eps_) {
		converged_ = active_.full();
		return converged_or_restart(active_);
	}
	M_old_ = M_new_ > 0 ? M_new_ : INFINITY;
	m_old_ = m_new_ < 0 ? m_new_ : -INFINITY;
	return verdict::go_on;
}

void dual_svc::restart()
{
	active_.restore();
	M_old_ = INFINITY;
	m_old_ = -INFINITY;
}

void dual_svc::report(int passes) const
{
	double v = 0;
	for (int j = 0; j < prob_.n; j++)
		v += w_[j] * w_[j];
	int nSV = 0;
	for (int i = 0; i < prob_.l; i++) {
		v += alpha_[i] * (alpha_[i] * diag_[y_[i] + 1] - 2);
		if (alpha_[i] > 0)
			nSV++;
	}
	print_summary(task_.out, passes, max_passes,
	              "\nWARNING: reaching max number of iterations\n"
	              "Using -s 2 may be faster (also see FAQ)\n\n",
	              v / 2);
	task_.out.printf("nSV = %d\n", nSV);
}

// The parallel engine's run: coordinate passes while they are quick to
// converge, as most problems are within a few dozen (their violations
// falling by half a pass), then the primal's Newton steps on the pool,
// which do not slow down as the passes do on an ill-conditioned dual.  The
// L2 loss turns to them after its first passes stall, or after
// primal_after passes.  The L1 loss's smoothed primal is dearer, its
// curvature 1 / mu growing as eps shrinks; it turns only where the first
// passes stall, as on image data, and text, whose passes converge if
// slowly, keeps them.  Should rounding leave the duals short of the rule,
// the passes go on to the limit.  Returns the passes made, the primal's
// work among them.
int passes_then_primal(dual_svc &solver, task_context &task)
{
	int done = run_passes(solver, stall_check, task.out, task.stop);
	if (solver.converged())
		return done;
	if (!solver.stalling()) {
		if (solver.l1_loss())
			return done +
			       run_passes(solver, max_passes - done, task.out, task.stop, done);
		done += run_passes(solver, primal_after - done, task.out, task.stop, done);
		if (solver.converged())
			return done;
	}
	std::atomic<long> evaluations{0};
	solver.primal_finish(task, max_passes - done, &evaluations);
	done = (int)std::min<long>(max_passes, done + evaluations);
	if (solver.converged() || done == max_passes)
		return done;
	solver.restart();
	return done + run_passes(solver, max_passes - done, task.out, task.stop);
}

} // namespace

void solve_l2r_l1l2_svc(const problem *prob, double *w, double eps, double cost_pos,
                        double cost_neg, int solver_type, task_context &task,
                        const solver_start &start)
{
	dual_svc solver(*prob, w, eps, cost_pos, cost_neg, solver_type, task);
	if (start.alpha)
		solver.start_from(start.alpha, start.shrink_from_start);
	// A warm start of the L1 loss begins near the optimum, where its passes
	// converge in less than the smoothed primal's work.
	const int passes = task.pool && !(solver.l1_loss() && start.alpha)
	                           ? passes_then_primal(solver, task)
	                           : run_passes(solver, max_passes, task.out, task.stop);
	solver.report(passes);
	add_passes(start, passes);
	if (start.alpha_end)
		std::copy(solver.alpha().begin(), solver.alpha().end(), start.alpha_end);
}
