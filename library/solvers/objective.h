// The objective interface of the Newton optimizers and the L2-regularized
// primal objectives that implement it.
#ifndef OBJECTIVE_H
#define OBJECTIVE_H

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "engine/thread_pool.h"
#include "linear.h"
#include "solvers/column_sums.h"
#include "solvers/instance_blocks.h"

// A smooth function of n variables, seen by the optimizer through its
// value, gradient and (generalized) Hessian-vector products.  The
// operations are not const: they keep per-point caches, so grad must
// directly follow fun at the same point, and Hv uses the curvature of the
// most recent grad.  Hv's s and Hs must not overlap.
class function {
public:
	virtual double fun(const double *w) = 0;
	virtual void grad(const double *w, double *g) = 0;
	virtual void Hv(const double *s, double *Hs) = 0;
	virtual int get_nr_variable(void) = 0;
	// The diagonal of the (generalized) Hessian of the latest grad, a
	// preconditioner for the optimizer's CG: null when the objective offers
	// none, and CG runs unpreconditioned.
	virtual const double *hessian_diagonal(void) { return nullptr; }
	// The t >= 0 that minimizes f(w + t s), from a fun at w, for the
	// objectives that find it exactly: NaN for the others.
	virtual double line_minimum(const double *w, const double *s);
	// Told that the next fun is at w + t s, of the latest line_minimum:
	// an objective that keeps the line's products may take its margins
	// from them.
	virtual void line_step(double) {}
	virtual ~function(void) {}
};

// A rule that also ends a run of the optimizer where it holds, at a point
// w and the objective's gradient g there.
using end_rule = std::function<bool(const double *w, const double *g)>;

// The value of an objective and the norm of its gradient at one point.
struct objective_values {
	double f;
	double gnorm;
};

// At w = 0 every margin is 0, so both primal objectives below are sums of
// terms each a fixed number times the instance's cost: f(0) is
// sum_i C_i log 2 or sum_i C_i, and the gradient -0.5 sum_i C_i y_i x_i or
// -2 sum_i C_i y_i x_i.  Multiplying every cost by a power of two then
// multiplies each product, each partial sum and the gradient's norm by it
// exactly, unless some of them leave the range where rounding does not
// depend on the exponent.  Whether they stay in it, for costs within
// [cost_min, cost_max] on at most l instances whose non-zero values have
// magnitudes within [value_min, value_max]: then f(0) and |g(0)| at
// costs ratio times as large are the values at these costs times ratio,
// bit for bit, for ratio a power of two whose costs satisfy this too.
bool origin_scales_exactly(int l, double cost_min, double cost_max, double value_min,
                           double value_max);

// What both primal objectives share: the per-instance costs, a work vector
// of one double per instance, and the blocks of instances their sums run
// over.  The rows are walked as they are, and the columns where the
// caller hands them in.
class sparse_objective : public function {
public:
	// starts cuts the instances into blocks (see block_starts; empty: one
	// block), whose sums run on pool, or on the calling thread when pool is
	// null.  With across, prob holds this process's part of the instances
	// and every sum over instances is summed over the processes, before
	// the regularization is added; the optimizer then minimizes the
	// objective of all the processes' instances.  stop, when not null, is
	// polled before every block.  Both objectives take these arguments.
	// Where the parallel engine (a pool, or the processes of across)
	// splits the sums into more than one block, grad's pass also forms the
	// Hessian's diagonal, for a preconditioned CG.  On one block, and in
	// the serial engine, the objective is the serial engine's, bit for bit.
	// columns, when not null and without across, lists the data of prob's
	// rows by feature, and the sums are formed over it (see column_sums),
	// with the same bits.
	sparse_objective(const problem *prob, double cost_pos, double cost_neg,
	                 std::vector<int> starts = {}, thread_pool *pool = nullptr,
	                 const process_sum *across = nullptr, stop_flag *stop = nullptr,
	                 const feature_columns *columns = nullptr);

	int get_nr_variable(void) override;
	const double *hessian_diagonal(void) override;

protected:
	double row_dot(int i, const double *v) const;
	void add_row(int i, double a, double *out) const;
	// g[0..n) <- the sum over blocks of what row_terms(b, v, d) adds into
	// the zeroed v; with the diagonal, also diag_[0..n) <- the sum of what
	// it adds into the zeroed d, the squares of the rows' entries weighted
	// by their curvature (d is null without the diagonal).
	void sum_gradient(double *g, const std::function<void(int, double *, double *)> &row_terms);
	// out += a x_i and, when d is not null, d += c x_i^2 entrywise.
	void add_row_terms(int i, double a, double c, double *out, double *d) const;

	// The gradient's coefficients of instance i: its term a x_i of the
	// gradient's sum and its curvature c, its weight in the Hessian.
	using coefficients = std::function<void(int i, double &a, double &c)>;
	// The sum over the instances of term(i), called once for each, added
	// in instance order within a block and the blocks in block order.
	template <class Term> double sum_terms(Term term);
	// Over the columns: g[0..n) <- sum_i a_i x_i and, where the diagonal is
	// kept, diag_ <- sum_i c_i x_i^2, the sums that sum_gradient forms with
	// these terms; the curvatures are kept for column_hv.
	void column_gradient(double *g, const coefficients &of);
	// Over the columns: Hs <- sum_i (x_i . s) c_i x_i, with the latest
	// column_gradient's curvatures.
	void column_hv(const double *s, double *Hs);

	std::vector<double> C_; // cost_pos where y_i = +1, else cost_neg
	std::vector<double> z_; // per-instance work vector, see the subclasses
	const problem *prob_;
	instance_blocks blocks_;
	// The Hessian's diagonal of the latest grad where the sums are split;
	// empty elsewhere.
	std::vector<double> diag_;
	std::vector<double> sums_; // the gradient's and the diagonal's sums
	// Where the sums run over the columns: the sums' terms, one per
	// instance, and the curvatures of the latest gradient.
	std::optional<column_sums> columns_;
	std::vector<double> terms_;
	std::vector<double> curvature_;
};

template <class Term> double sparse_objective::sum_terms(Term term)
{
	const auto block_sum = [&](const auto &value) {
		return blocks_.sum([&](int b) {
			double s = 0;
			for (int i = blocks_.begin(b); i < blocks_.end(b); i++)
				s += value(i);
			return s;
		});
	};
	if (!columns_)
		return block_sum(term);
	columns_->for_each_instance([&](int i) { terms_[i] = term(i); });
	return block_sum([&](int i) { return terms_[i]; });
}

// L2-regularized logistic regression:
//   f(w) = 0.5 (w_0^2 + ... + w_{n-2}^2) + sum_i C_i log(1 + exp(-y_i w.x_i)).
// The last variable is not regularized.
class l2r_lr_fun : public sparse_objective {
public:
	using sparse_objective::sparse_objective;

	double fun(const double *w) override;
	void grad(const double *w, double *g) override;
	void Hv(const double *s, double *Hs) override;

private:
	// z_ holds X w after fun; D_ the curvature sigma_i (1 - sigma_i) of the
	// latest grad.
	std::vector<double> D_ = std::vector<double>(prob_->l);
};

// The objectives whose generalized Hessian is a weighted sum over a set
// of rows, packed per block at every gradient.
class packed_objective : public sparse_objective {
public:
	using sparse_objective::sparse_objective;

protected:
	// g <- the sum over the rows of a x_i and, with the diagonal, diag_ <-
	// that of c x_i^2, with a and the curvature c from of(i, a, c); packs
	// the rows of c != 0.  A row of a = c = 0 is left out, as adding its
	// zeros would leave every sum as it is.  Over the rows only.
	template <class Of> void packed_gradient(double *g, Of of);
	// Hs <- sum over the packed rows of C_i (x_i . s) x_i.
	void packed_hv(const double *s, double *Hs);

	// After packed_gradient, the packed rows of block b are the first
	// packed_[b] entries of I_ from the block's first instance on, in
	// increasing order.
	std::vector<int> I_ = std::vector<int>(prob_->l);
	std::vector<int> packed_ = std::vector<int>(blocks_.count(), 0);
};

template <class Of> void packed_objective::packed_gradient(double *g, Of of)
{
	sum_gradient(g, [&](int b, double *v, double *d) {
		const int first = blocks_.begin(b);
		int count = 0;
		for (int i = first; i < blocks_.end(b); i++) {
			double a, c;
			of(i, a, c);
			if (c != 0)
				I_[first + count++] = i;
			if (a != 0 || c != 0)
				add_row_terms(i, a, c, v, d);
		}
		packed_[b] = count;
	});
}

// L2-regularized L2-loss SVC:
//   f(w) = 0.5 (w_0^2 + ... + w_{n-1}^2) + sum_i C_i max(0, 1 - y_i w.x_i)^2.
// Every variable is regularized.  Hv uses the generalized Hessian of the
// instances whose margin is below 1 at the latest grad, which grad packs
// over the rows; z_ holds the margins y_i w.x_i after fun.
class l2r_l2_svc_fun : public packed_objective {
public:
	using packed_objective::packed_objective;

	double fun(const double *w) override;
	void grad(const double *w, double *g) override;
	void Hv(const double *s, double *Hs) override;
};

// L2-regularized hinge loss, smoothed over a band of width mu below the
// margin into a piecewise quadratic (a Huber hinge):
//   f(w) = 0.5 |w|^2 + sum_i C_i h(y_i w.x_i),
//   h(m) = 0 for m >= 1, (1 - m)^2 / (2 mu) for 1 - mu < m < 1, and
//   1 - m - mu / 2 below.
// Its minimizer has the duals a_i = -C_i h'(m_i) in [0, C_i] and
// w = sum_i a_i y_i x_i; see dual_finish.  Over the rows only.
class l2r_smoothed_hinge_fun : public packed_objective {
public:
	l2r_smoothed_hinge_fun(const problem *prob, double cost_pos, double cost_neg, double mu,
	                       std::vector<int> starts, thread_pool *pool, stop_flag *stop);

	double fun(const double *w) override;
	void grad(const double *w, double *g) override;
	void Hv(const double *s, double *Hs) override;
	// Exact: f is quadratic between the points where an instance enters or
	// leaves the band.
	double line_minimum(const double *w, const double *s) override;
	void line_step(double t) override { line_t_ = t; }

	// The margin y_i w.x_i at the latest fun.
	double margin(int i) const { return z_[i]; }
	// The loss's slope -h'(m) at margin m, in [0, 1]: the dual a_i / C_i.
	double slope(double m) const;
	// Whether margin m lies in the band, where h has curvature 1 / mu.
	bool in_band(double m) const { return m < 1 && m > 1 - mu_; }
	// The passes over the data that the operations so far have made, an
	// Hv counting as the share of the data's non-zeros in the band's rows.
	double passes() const { return passes_; }

private:
	// Lists the band's rows after a grad: copied, in instance order, into
	// one array where they hold at most a share of the data, so that the
	// products stream them, and stored dense where most of their entries
	// are filled; cut into pieces of about equal non-zeros.
	void gather_band();

	const double mu_;
	int64_t nonzeros_ = 0;
	double band_share_ = 0; // of the latest grad
	double passes_ = 0;
	// The band's instances and rows in instance order, the copy of the
	// rows where they are copied (band_dense_, n entries a row, where
	// dense_band_), and the pieces the products sum over.
	std::vector<int> band_;
	std::vector<const feature_node *> band_rows_;
	std::vector<feature_node> band_copy_;
	bool dense_band_ = false;
	std::vector<double> band_dense_;
	instance_blocks band_blocks_;
	// z_ holds the margins after fun; step_ the changes y_i x_i.s of the
	// margins along the latest line search, and line_t_ the step along it
	// to the next fun's point (NaN: none).
	std::vector<double> step_;
	double line_t_ = NAN;
};

#endif
