#include "solvers/l1r_free_newton.h"

#include <algorithm>
#include <cmath>

#include "solvers/coordinate_descent.h"

namespace {

const int max_cg_steps = 100;
const double cg_rel_residual = 1e-8; // of the gradient, ends the solve
// The squared hinge has no curvature where every slack of a column is
// negative, and proportional columns make the curvature singular; a
// multiple of the mean diagonal keeps the system positive definite, and
// the orthant and the halvings bound the steps along such directions.
const double relative_damping = 1e-6;
const int max_halvings = 20;

// H_F = X_F' D X_F over the free columns F, with D the curvature of every
// instance at the w it was built at.
class free_hessian {
public:
	free_hessian(const l1r_loss &loss, const std::vector<int> &free)
		: cols_(loss.columns()), free_(free), curv_(cols_.l), score_(cols_.l),
		  diagonal_(free.size(), 0.0)
	{
		for (int i = 0; i < cols_.l; i++)
			curv_[i] = loss.curvature(i);
		double trace = 0;
		for (size_t k = 0; k < free_.size(); k++) {
			for (const feature_node *x = cols_.x[free_[k]]; x->index != -1; x++)
				diagonal_[k] += x->value * x->value * curv_[x->index - 1];
			trace += diagonal_[k];
		}
		damping_ = relative_damping * trace / std::max<size_t>(free_.size(), 1);
		for (double &h : diagonal_)
			h += damping_;
	}

	// The diagonal of H_F, damping included: the preconditioner.
	const std::vector<double> &diagonal() const { return diagonal_; }

	void times(const std::vector<double> &v, std::vector<double> &Hv)
	{
		std::fill(score_.begin(), score_.end(), 0.0);
		for (size_t k = 0; k < free_.size(); k++)
			for (const feature_node *x = cols_.x[free_[k]]; x->index != -1; x++)
				score_[x->index - 1] += v[k] * x->value;
		for (size_t k = 0; k < free_.size(); k++) {
			double s = 0;
			for (const feature_node *x = cols_.x[free_[k]]; x->index != -1; x++)
				s += x->value * curv_[x->index - 1] * score_[x->index - 1];
			Hv[k] = s + damping_ * v[k];
		}
	}

private:
	const problem &cols_;
	const std::vector<int> &free_;
	std::vector<double> curv_;  // D_ii
	std::vector<double> score_; // X_F v
	std::vector<double> diagonal_;
	double damping_;
};

double dot(const std::vector<double> &a, const std::vector<double> &b)
{
	double s = 0;
	for (size_t k = 0; k < a.size(); k++)
		s += a[k] * b[k];
	return s;
}

// Conjugate gradients on H d = -g from d = 0, preconditioned by the
// diagonal of H, which evens out the columns' scales.  A direction
// without curvature (duplicate columns make H singular) ends the solve:
// the objective is flat along it to second order.  Every iterate is a
// descent direction, so a capped solve still serves the halving search.
std::vector<double> newton_direction(free_hessian &H, const std::vector<double> &g)
{
	const size_t m = g.size();
	const std::vector<double> &M = H.diagonal();
	std::vector<double> d(m, 0.0), r(m), z(m), p(m), Hp(m);
	for (size_t k = 0; k < m; k++) {
		r[k] = -g[k];
		p[k] = z[k] = r[k] / M[k];
	}
	double rz = dot(r, z);
	const double stop = cg_rel_residual * cg_rel_residual * dot(r, r);
	for (int step = 0; step < max_cg_steps && dot(r, r) > stop; step++) {
		H.times(p, Hp);
		const double pHp = dot(p, Hp);
		if (!(pHp > rounding_noise * dot(p, p)))
			break;
		const double alpha = rz / pHp;
		for (size_t k = 0; k < m; k++) {
			d[k] += alpha * p[k];
			r[k] -= alpha * Hp[k];
			z[k] = r[k] / M[k];
		}
		const double rz_next = dot(r, z);
		for (size_t k = 0; k < m; k++)
			p[k] = z[k] + rz_next / rz * p[k];
		rz = rz_next;
	}
	return d;
}

// w_j + step kept on the orthant of w_j when the weight is penalized.
double on_orthant(double w_j, double step, bool penalized)
{
	const double v = w_j + step;
	return penalized && v * w_j < 0 ? 0.0 : v;
}

// The penalties plus the loss at w, the loss's cached scores rebuilt from w.
double l1r_objective(l1r_loss &loss, const double *w)
{
	loss.rebuild(w);
	double v = loss.loss_value();
	for (int j = 0; j < loss.columns().n; j++)
		if (loss.penalized(j))
			v += fabs(w[j]);
	return v;
}

} // namespace

bool l1r_free_newton_step(l1r_loss &loss, const std::vector<int> &free, double *w)
{
	// The gradient of the objective on the orthant: the penalty adds
	// sign(w_j) to the loss derivative.
	std::vector<double> g(free.size());
	for (size_t k = 0; k < free.size(); k++) {
		const int j = free[k];
		const double sign = loss.penalized(j) ? (w[j] > 0 ? 1 : -1) : 0;
		g[k] = loss.derivatives(j).G + sign;
	}
	free_hessian H(loss, free);
	const std::vector<double> d = newton_direction(H, g);

	const int n = loss.columns().n;
	const std::vector<double> w0(w, w + n);
	const double f0 = l1r_objective(loss, w);
	double t = 1;
	for (int h = 0; h < max_halvings; h++, t *= 0.5) {
		for (size_t k = 0; k < free.size(); k++) {
			const int j = free[k];
			w[j] = on_orthant(w0[j], t * d[k], loss.penalized(j));
		}
		if (l1r_objective(loss, w) < f0)
			return true;
	}
	std::copy(w0.begin(), w0.end(), w);
	loss.rebuild(w);
	return false;
}
