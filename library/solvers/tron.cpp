// Trust-region Newton method: the Hessian is never formed, each conjugate
// gradient iteration costs one Hessian-vector product of the objective.
#include "solvers/tron.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/parallel_for.h"
#include "linear.h"
#include "solvers/dense_vector.h"
#include "solvers/solvers.h"

namespace {

const double eta0 = 1e-4, eta1 = 0.25, eta2 = 0.75;
const double sigma1 = 0.25, sigma2 = 0.5, sigma3 = 4;
const double cg_tolerance = 0.1;
const double f_floor = -1.0e+32;
const double stagnation = 1e-12;
// Every rejection at least halves the radius, so this many in a row leave
// a step too small to change a finite f: the run is stuck.
const int max_rejections = 100;

bool converged(double gnorm, double eps, double gnorm1) { return gnorm <= eps * gnorm1; }

// The factor on the step length that a quadratic fitted to f along the
// step suggests, never below sigma1; sigma3 when that fit has no minimum.
double step_factor(double fnew, double f, double gs)
{
	const double curvature = (fnew - f) - gs;
	if (curvature <= 0)
		return sigma3;
	return std::max(sigma1, -0.5 * gs / curvature);
}

// The new trust-region radius, by how well the model predicted the
// reduction: shrink on a poor fit, grow on a good one.
double updated_radius(double delta, double actred, double prered, double alpha, double snorm)
{
	if (actred < eta0 * prered)
		return std::min(std::max(alpha, sigma1) * snorm, sigma2 * delta);
	if (actred < eta1 * prered)
		return std::max(sigma1 * delta, std::min(alpha * snorm, sigma2 * delta));
	if (actred < eta2 * prered)
		return std::max(sigma1 * delta, std::min(alpha * snorm, sigma3 * delta));
	return std::max(delta, std::min(alpha * snorm, sigma3 * delta));
}

// What one trial step gave, for the decision to go on.
struct trial {
	double f;      // the value at the last accepted iterate
	double gnorm;  // the gradient norm there
	double delta;  // the new radius
	double actred; // actual and predicted reduction of the trial
	double prered;
	int rejections; // trials rejected since the last accepted one
};

// The warning that ends the run when no progress can be expected any
// more, or null to go on.  Overflow in the data or the costs shows as a
// value that is not finite, with which no step is ever accepted or
// rejected cleanly.  A trial that overshoots into f = +inf is a plain
// rejection (actred = -inf).
const char *stop_warning(const trial &t)
{
	if (t.f < f_floor)
		return "warning: f < -1.0e+32\n";
	if (fabs(t.actred) <= 0 && t.prered <= 0)
		return "warning: actred and prered <= 0\n";
	if (fabs(t.actred) <= stagnation * fabs(t.f) && fabs(t.prered) <= stagnation * fabs(t.f))
		return "warning: actred and prered too small\n";
	if (!std::isfinite(t.gnorm) || !std::isfinite(t.delta) || std::isnan(t.actred) ||
	    !std::isfinite(t.prered))
		return "warning: f, its gradient, the step or the trust region is not finite\n";
	if (t.rejections >= max_rejections)
		return "warning: too many rejected steps in a row\n";
	return nullptr;
}

// The weight of the Hessian's diagonal in the preconditioner
// M = (1 - mix) I + mix diag(H).  The diagonal alone is a poor model of H
// where columns share many instances, as on text; mixed with the identity
// it still evens out columns whose curvatures differ by orders of
// magnitude.  Chosen by the CG steps it saved on text and image data.
const double preconditioner_mix = 0.03;

// a^T M b, summed in index order; a^T b when M is null.
double metric_dot(int n, const double *a, const double *M, const double *b)
{
	if (!M)
		return dense_dot(n, a, b);
	double sum = 0;
	for (int i = 0; i < n; i++)
		sum += a[i] * M[i] * b[i];
	return sum;
}

// The non-negative alpha with |s + alpha d|_M = delta, for |s|_M <= delta
// (M null: the Euclidean norm), computed in the form that avoids
// cancellation.
double boundary_step(int n, double delta, const double *s, const double *d,
                     const double *M = nullptr)
{
	const double sd = metric_dot(n, s, M, d);
	const double ss = metric_dot(n, s, M, s);
	const double dd = metric_dot(n, d, M, d);
	const double dsq = delta * delta;
	const double rad = sqrt(sd * sd + dd * (dsq - ss));
	if (sd >= 0)
		return (dsq - ss) / (sd + rad);
	return (rad - sd) / dd;
}

// The sums of the K values of terms(first), ..., terms(last - 1), each in
// four interleaved partial sums added in one fixed order: the results
// depend on the terms alone, and the chains of additions overlap, where
// one chain waits on each sum.  terms(i) is called in increasing i.
template <size_t K, class Terms> std::array<double, K> lane_sums(int first, int last, Terms terms)
{
	double lane[4][K] = {};
	int i = first;
	for (; i + 4 <= last; i += 4)
		for (int k = 0; k < 4; k++) {
			const std::array<double, K> t = terms(i + k);
			for (size_t m = 0; m < K; m++)
				lane[k][m] += t[m];
		}
	for (; i < last; i++) {
		const std::array<double, K> t = terms(i);
		for (size_t m = 0; m < K; m++)
			lane[(i - first) % 4][m] += t[m];
	}
	std::array<double, K> sum;
	for (size_t m = 0; m < K; m++)
		sum[m] = (lane[0][m] + lane[1][m]) + (lane[2][m] + lane[3][m]);
	return sum;
}

// The preconditioned CG's vectors in chunks of this many entries, run
// side by side on the pool: a pass sums each chunk's terms in lanes and
// adds the chunks' sums in chunk order, so that its sums depend on n
// alone.  A vector of one chunk is summed in lanes over all of it.
const int cg_chunk = 4096;

int chunk_count(int n) { return (n + cg_chunk - 1) / cg_chunk; }

// One past the last entry of chunk c of [0, n).
int chunk_end(int c, int n) { return std::min(n, (c + 1) * cg_chunk); }

// The sums of the K values of terms(i) over i in [0, n), in chunks; terms
// of different chunks may run at once.
template <size_t K, class Terms>
std::array<double, K> chunked_sums(int n, thread_pool *pool, Terms terms)
{
	const int chunks = chunk_count(n);
	if (chunks <= 1)
		return lane_sums<K>(0, n, terms);
	std::vector<std::array<double, K>> sums(chunks);
	parallel_for(pool, chunks,
	             [&](int c) { sums[c] = lane_sums<K>(c * cg_chunk, chunk_end(c, n), terms); });
	std::array<double, K> total = sums[0];
	for (int c = 1; c < chunks; c++)
		for (size_t m = 0; m < K; m++)
			total[m] += sums[c][m];
	return total;
}

// Calls step(i) for every i in [0, n), in chunks.
template <class Step> void chunked_for(int n, thread_pool *pool, Step step)
{
	const int chunks = chunk_count(n);
	parallel_for(chunks > 1 ? pool : nullptr, chunks, [&](int c) {
		for (int i = c * cg_chunk; i < chunk_end(c, n); i++)
			step(i);
	});
}

// The sum of term(i) over i in [0, n), in chunks.
template <class Term> double chunked_sum(int n, thread_pool *pool, Term term)
{
	return chunked_sums<1>(n, pool, [&](int i) { return std::array<double, 1>{term(i)}; })[0];
}

bool finite(const objective_values &p) { return std::isfinite(p.f) && std::isfinite(p.gnorm); }

} // namespace

TRON::TRON(function *objective, double eps, int max_iter, report &out, stop_flag *stop,
           thread_pool *pool, const end_rule *also)
	: eps_(eps), max_iter_(max_iter), objective_(objective), out_(out), stop_(stop),
	  pool_(pool), also_(also)
{}

bool TRON::done(const double *w, const double *g, double gnorm, double gnorm0) const
{
	return converged(gnorm, eps_, gnorm0) || (also_ && (*also_)(w, g));
}

TRON::point TRON::evaluate(const double *w, double *g)
{
	const double f = objective_->fun(w);
	objective_->grad(w, g);
	return {f, dense_norm(objective_->get_nr_variable(), g)};
}

bool TRON::start(double *w, const double *w0, const point *origin, double *g, point &first,
                 point &at_zero)
{
	const int n = objective_->get_nr_variable();
	std::fill(w, w + n, 0.0);
	// A cold run starts at 0, so it needs the gradient there, not only its
	// norm.
	at_zero = w0 && origin ? *origin : evaluate(w, g);
	if (!finite(at_zero)) {
		out_.printf("warning: f or its gradient is not finite at w = 0\n");
		return false;
	}
	first = at_zero;
	if (w0) {
		std::copy(w0, w0 + n, w);
		first = evaluate(w, g);
	}
	if (!finite(first)) {
		out_.printf("warning: f or its gradient is not finite at the start\n");
		return false;
	}
	return true;
}

void TRON::tron(double *w, const double *w0, const point *origin, point *origin_end)
{
	const int n = objective_->get_nr_variable();
	std::vector<double> s(n), r(n), w_new(n), g(n);
	point first{};
	point at_zero{};
	const bool started = start(w, w0, origin, g.data(), first, at_zero);
	if (origin_end)
		*origin_end = at_zero;
	const double gnorm0 = at_zero.gnorm;
	if (!started || done(w, g.data(), first.gnorm, gnorm0))
		return;
	double f = first.f;
	double gnorm = first.gnorm;
	double delta = first.gnorm;

	int iter = 1;
	int rejections = 0;
	while (iter <= max_iter_) {
		poll_stop(stop_);
		const cg_result cg = trcg(delta, g.data(), s.data(), r.data());

		std::copy(w, w + n, w_new.begin());
		dense_axpy(n, 1.0, s.data(), w_new.data());

		const double gs = dense_dot(n, g.data(), s.data());
		const double prered = -0.5 * (gs - dense_dot(n, s.data(), r.data()));
		const double fnew = objective_->fun(w_new.data());
		const double actred = f - fnew;

		// Until a step is accepted the first radius, |g| at the start, has
		// no scale of its own; the step that CG found gives it one.
		const double snorm = cg.snorm;
		if (iter == 1)
			delta = std::min(delta, snorm);
		const double alpha = step_factor(fnew, f, gs);
		delta = updated_radius(delta, actred, prered, alpha, snorm);

		out_.printf("iter %2d act %5.3e pre %5.3e delta %5.3e f %5.3e |g| %5.3e CG %3d\n",
		            iter, actred, prered, delta, f, gnorm, cg.iterations);

		if (actred > eta0 * prered) {
			std::copy(w_new.begin(), w_new.end(), w);
			objective_->grad(w, g.data());
			gnorm = dense_norm(n, g.data());
			if (done(w, g.data(), gnorm, gnorm0))
				break;
			iter++;
			f = fnew;
			rejections = 0;
		} else {
			rejections++;
		}
		if (const char *warning =
		            stop_warning({f, gnorm, delta, actred, prered, rejections})) {
			out_.printf("%s", warning);
			break;
		}
	}
}

void TRON::newton(double *w, const double *w0)
{
	const int n = objective_->get_nr_variable();
	std::vector<double> s(n), r(n), g(n);
	std::copy(w0, w0 + n, w);
	point at = evaluate(w, g.data());
	const double gnorm0 = at.gnorm;
	for (int iter = 1; iter <= max_iter_ && finite(at) && !done(w, g.data(), at.gnorm, gnorm0);
	     iter++) {
		poll_stop(stop_);
		const cg_result cg = trcg(INFINITY, g.data(), s.data(), r.data());
		const double t = objective_->line_minimum(w, s.data());
		if (!(t > 0))
			break;
		dense_axpy(n, t, s.data(), w);
		objective_->line_step(t);
		const point next = evaluate(w, g.data());
		out_.printf("iter %2d t %5.3e f %5.3e |g| %5.3e CG %3d\n", iter, t, next.f,
		            next.gnorm, cg.iterations);
		if (!(next.f < at.f))
			break;
		at = next;
	}
}

TRON::cg_result TRON::trcg(double delta, const double *g, double *s, double *r)
{
	if (const double *diag = objective_->hessian_diagonal())
		return preconditioned_cg(delta, g, diag, s, r);
	const int n = objective_->get_nr_variable();
	std::vector<double> d(n), Hd(n);
	for (int i = 0; i < n; i++) {
		s[i] = 0;
		r[i] = -g[i];
		d[i] = -g[i];
	}
	const double cgtol = cg_tolerance * dense_norm(n, g);
	double rTr = dense_dot(n, r, r);

	// In exact arithmetic CG ends within n iterations; rounding may take a
	// few more, and the limit bounds only runs broken by overflow, as does
	// the test of the curvature.
	const long long cg_limit = 2LL * n + 100;
	int cg_iter = 0;
	while (dense_norm(n, r) > cgtol && cg_iter < cg_limit) {
		poll_stop(stop_);
		cg_iter++;
		objective_->Hv(d.data(), Hd.data());

		const double dHd = dense_dot(n, d.data(), Hd.data());
		if (!std::isfinite(dHd))
			break;
		double alpha = rTr / dHd;
		dense_axpy(n, alpha, d.data(), s);
		if (dense_norm(n, s) > delta) {
			out_.printf("cg reaches trust region boundary\n");
			dense_axpy(n, -alpha, d.data(), s);
			alpha = boundary_step(n, delta, s, d.data());
			dense_axpy(n, alpha, d.data(), s);
			dense_axpy(n, -alpha, Hd.data(), r);
			break;
		}
		dense_axpy(n, -alpha, Hd.data(), r);
		const double rnewTrnew = dense_dot(n, r, r);
		const double beta = rnewTrnew / rTr;
		dense_scale(n, beta, d.data());
		dense_axpy(n, 1.0, r, d.data());
		rTr = rnewTrnew;
	}
	return {cg_iter, dense_norm(n, s)};
}

// Steihaug's CG with the preconditioner M, the trust region measured in
// |s|_M = sqrt(s^T M s): CG on the model in the variables M^(1/2) s, where
// that ball is round, so the iterates' M-norms grow from step to step and
// the first one past the boundary still ends the solve there.  The residual
// test is |r| <= 0.1 |g|, the accuracy of the Newton step that the
// unpreconditioned CG asks.  The vector operations of a step are fused into
// four passes, their sums in interleaved lanes, the chunks of each pass
// side by side on the pool.
TRON::cg_result TRON::preconditioned_cg(double delta, const double *g, const double *diag,
                                        double *s, double *r)
{
	const int n = objective_->get_nr_variable();
	std::vector<double> d(n), Hd(n), z(n), M(n), Minv(n);
	for (int i = 0; i < n; i++) {
		M[i] = (1 - preconditioner_mix) + preconditioner_mix * diag[i];
		Minv[i] = 1 / M[i];
		s[i] = 0;
		r[i] = -g[i];
		z[i] = r[i] * Minv[i];
		d[i] = z[i];
	}
	const double cgtol = cg_tolerance * dense_norm(n, g);
	double rTz = chunked_sum(n, pool_, [&](int i) { return r[i] * z[i]; });
	double rTr = chunked_sum(n, pool_, [&](int i) { return r[i] * r[i]; });

	// As in the unpreconditioned CG.
	const long long cg_limit = 2LL * n + 100;
	int cg_iter = 0;
	while (sqrt(rTr) > cgtol && cg_iter < cg_limit) {
		poll_stop(stop_);
		cg_iter++;
		objective_->Hv(d.data(), Hd.data());

		const double dHd = chunked_sum(n, pool_, [&](int i) { return d[i] * Hd[i]; });
		if (!std::isfinite(dHd))
			break;
		double alpha = rTz / dHd;
		const double sMs = chunked_sum(n, pool_, [&](int i) {
			const double si = s[i] + alpha * d[i];
			return si * M[i] * si;
		});
		if (sqrt(sMs) > delta) {
			out_.printf("cg reaches trust region boundary\n");
			alpha = boundary_step(n, delta, s, d.data(), M.data());
			dense_axpy(n, alpha, d.data(), s);
			dense_axpy(n, -alpha, Hd.data(), r);
			break;
		}
		// s += alpha d, r -= alpha H d and z = M^-1 r, summing r^T z and
		// r^T r.
		const std::array<double, 2> rz_rr = chunked_sums<2>(n, pool_, [&](int i) {
			s[i] += alpha * d[i];
			r[i] -= alpha * Hd[i];
			z[i] = r[i] * Minv[i];
			return std::array<double, 2>{r[i] * z[i], r[i] * r[i]};
		});
		rTr = rz_rr[1];
		const double beta = rz_rr[0] / rTz;
		chunked_for(n, pool_, [&](int i) { d[i] = z[i] + beta * d[i]; });
		rTz = rz_rr[0];
	}
	return {cg_iter, sqrt(metric_dot(n, s, M.data(), s))};
}

namespace {

// The objective, counting its evaluations: each of f, the gradient and a
// Hessian-vector product is one pass over the instances.
class counted_function : public function {
public:
	explicit counted_function(function &objective) : objective_(objective) {}

	double fun(const double *w) override
	{
		passes_++;
		return objective_.fun(w);
	}
	void grad(const double *w, double *g) override
	{
		passes_++;
		objective_.grad(w, g);
	}
	void Hv(const double *s, double *Hs) override
	{
		passes_++;
		objective_.Hv(s, Hs);
	}
	int get_nr_variable(void) override { return objective_.get_nr_variable(); }
	const double *hessian_diagonal(void) override { return objective_.hessian_diagonal(); }

	long passes() const { return passes_; }

private:
	function &objective_;
	long passes_ = 0;
};

} // namespace

void solve_l2r_primal(function &objective, double eps, int max_iter, task_context &task, double *w,
                      const solver_start &start)
{
	counted_function counted(objective);
	TRON optimizer(&counted, eps, max_iter, task.out, task.stop, task.pool, start.also);
	optimizer.tron(w, start.w, start.origin, start.origin_end);
	add_passes(start, counted.passes());
}
