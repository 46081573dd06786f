// The L2-regularized primal objectives minimized by the Newton methods,
// and the sparse row products they share.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "solvers/dense_vector.h"
#include "solvers/objective.h"
#include "solvers/sparse_row.h"

namespace {

// The exact line search's Newton steps on phi' end where |phi'| has
// fallen to this share of |phi'(0)|, or after this many.
const double line_search_tolerance = 1e-12;
const int line_search_steps = 100;

// The smoothed hinge copies its band's rows where they hold at most this
// share of the data's non-zeros.
const int64_t band_copy_share = 8;
// The copied rows are stored dense where at least this share of their
// entries are non-zeros, as on images: the products then stream them
// without indices, and the dot's lanes add side by side.
const int64_t band_dense_share = 4;

} // namespace

double function::line_minimum(const double *, const double *) { return NAN; }

sparse_objective::sparse_objective(const problem *prob, double cost_pos, double cost_neg,
                                   std::vector<int> starts, thread_pool *pool,
                                   const process_sum *across, stop_flag *stop,
                                   const feature_columns *columns)
	: C_(prob->l), z_(prob->l), prob_(prob),
	  blocks_(starts.empty() ? std::vector<int>{0, prob->l} : starts, prob->n, pool, across,
                  stop)
{
	if (columns && !across) {
		columns_.emplace(*columns, std::move(starts), pool, stop);
		terms_.resize(prob->l);
		curvature_.resize(prob->l);
	}
	for (int i = 0; i < prob_->l; i++)
		C_[i] = prob_->y[i] == 1 ? cost_pos : cost_neg;
	// The blocks of every process, counted as the sums add them.
	const bool split = (pool || across) && blocks_.sum([](int) { return 1.0; }) > 1;
	if (split) {
		diag_.resize(prob_->n);
		if (!columns_)
			sums_.resize(2 * (size_t)prob_->n);
	}
}

int sparse_objective::get_nr_variable(void) { return prob_->n; }

// Within [2^-400, 2^400] every non-zero product C_i x_ij / 2 or C_i x_ij
// is a normal number of exponent at least -401, so a multiple of 2^-453,
// and so is every sum of them: a partial sum that is not 0 lies above
// 2^-453, so none is subnormal.  A sum of at most l of them stays below
// 2 l C x_max (rounding adds less than a factor 1 + l 2^-53), the
// gradient below twice that.  Each gradient entry then lies within the
// middle range of dense_norm, [2^-511, 2^486], whose squares it sums as
// they are: normal numbers, their sum below n 2^802, and sqrt(4^k s) =
// 2^k sqrt(s) in correct rounding.
bool origin_scales_exactly(int l, double cost_min, double cost_max, double value_min,
                           double value_max)
{
	const double low = 0x1p-400, high = 0x1p400;
	// Written so that a NaN fails every test.
	return cost_min >= low && 0.5 * cost_min * value_min >= low &&
	       4.0 * l * cost_max * std::max(value_max, 1.0) <= high;
}

const double *sparse_objective::hessian_diagonal(void)
{
	return diag_.empty() ? nullptr : diag_.data();
}

void sparse_objective::sum_gradient(double *g,
                                    const std::function<void(int, double *, double *)> &row_terms)
{
	const size_t n = (size_t)prob_->n;
	if (diag_.empty()) {
		blocks_.sum_vectors(g, [&](int b, double *v) {
			std::fill(v, v + n, 0.0);
			row_terms(b, v, nullptr);
		});
		return;
	}
	// One pass and one sum for both: the partial vectors hold the
	// gradient's n entries, then the diagonal's.
	blocks_.sum_vectors(sums_.data(), 2 * n, [&](int b, double *v) {
		std::fill(v, v + 2 * n, 0.0);
		row_terms(b, v, v + n);
	});
	std::copy(sums_.begin(), sums_.begin() + (ptrdiff_t)n, g);
	std::copy(sums_.begin() + (ptrdiff_t)n, sums_.end(), diag_.begin());
}

void sparse_objective::column_gradient(double *g, const coefficients &of)
{
	columns_->for_each_instance([&](int i) { of(i, terms_[i], curvature_[i]); });
	columns_->transpose(terms_.data(), curvature_.data(), g,
	                    diag_.empty() ? nullptr : diag_.data());
}

void sparse_objective::column_hv(const double *s, double *Hs)
{
	// An instance of curvature 0 adds only zeros over the rows, which
	// leave every sum as it is.
	columns_->for_each_instance(
		[&](int i) { terms_[i] = curvature_[i] == 0 ? 0 : row_dot(i, s) * curvature_[i]; });
	columns_->transpose(terms_.data(), nullptr, Hs, nullptr);
}

namespace {

// out <- sum over k < count of (x_{row(k)} . v) coefficient(k) x_{row(k)},
// reading each row once; v and out do not overlap.  A row's dot product
// is a chain of additions, each waiting for the one before, in index
// order; the previous row is added into out alongside it, in that waiting
// time.  So each dot product sums in the order sparse_dot does, and each
// entry of out receives its terms row after row, the same bits as in two
// passes over the rows (X v, then X^T of it).
template <class Row, class Coefficient> void add_scaled_rows(const problem *prob, int count,
                                                             Row row, Coefficient coefficient,
                                                             const double *v, double *out)
{
	for (int j = 0; j < prob->n; j++)
		out[j] = 0;
	if (count == 0)
		return;
	double a = sparse_dot(v, row(0)) * coefficient(0);
	for (int k = 1; k < count; k++) {
		const feature_node *x = row(k - 1); // added into out with a
		const feature_node *next = row(k);  // multiplied with v
		double dot = 0;
		for (; x->index != -1 && next->index != -1; x++, next++) {
			out[x->index - 1] += a * x->value;
			dot += v[next->index - 1] * next->value;
		}
		// The rest of whichever row is the longer.
		sparse_axpy(a, x, out);
		for (; next->index != -1; next++)
			dot += v[next->index - 1] * next->value;
		a = dot * coefficient(k);
	}
	sparse_axpy(a, row(count - 1), out);
}

} // namespace

double sparse_objective::row_dot(int i, const double *v) const
{
	return sparse_dot(v, prob_->x[i]);
}

void sparse_objective::add_row(int i, double a, double *out) const
{
	sparse_axpy(a, prob_->x[i], out);
}

void sparse_objective::add_row_terms(int i, double a, double c, double *out, double *d) const
{
	if (!d) {
		add_row(i, a, out);
		return;
	}
	for (const feature_node *x = prob_->x[i]; x->index != -1; x++) {
		out[x->index - 1] += a * x->value;
		d[x->index - 1] += c * x->value * x->value;
	}
}

double l2r_lr_fun::fun(const double *w)
{
	const double loss = sum_terms([&](int i) {
		z_[i] = row_dot(i, w);
		// Both branches hand exp a non-positive argument, so it cannot
		// overflow.
		const double yz = (double)prob_->y[i] * z_[i];
		if (yz >= 0)
			return C_[i] * log(1 + exp(-yz));
		return C_[i] * (log(1 + exp(yz)) - yz);
	});
	double f = 2 * loss;
	for (int j = 0; j < prob_->n - 1; j++)
		f += w[j] * w[j];
	return 0.5 * f;
}

void l2r_lr_fun::grad(const double *w, double *g)
{
	const auto of = [&](int i, double &a, double &c) {
		// For very negative margins exp overflows to infinity and sigma
		// comes out as 0, which is the right limit.
		const double y = (double)prob_->y[i];
		const double sigma = 1 / (1 + exp(-y * z_[i]));
		D_[i] = (1 - sigma) * sigma;
		a = (sigma - 1) * C_[i] * y;
		c = C_[i] * D_[i];
	};
	if (columns_)
		column_gradient(g, of);
	else
		sum_gradient(g, [&](int b, double *v, double *d) {
			for (int i = blocks_.begin(b); i < blocks_.end(b); i++) {
				double a, c;
				of(i, a, c);
				add_row_terms(i, a, c, v, d);
			}
		});
	for (int j = 0; j < prob_->n - 1; j++)
		g[j] += w[j];
	// The Hessian I' + X^T diag(C D) X, I' without the last variable.
	if (!diag_.empty())
		for (int j = 0; j < prob_->n - 1; j++)
			diag_[j] += 1;
}

void l2r_lr_fun::Hv(const double *s, double *Hs)
{
	// Hs = X^T diag(C D) X s + s, the regularization last.
	if (columns_)
		column_hv(s, Hs);
	else
		blocks_.sum_vectors(Hs, [&](int b, double *v) {
			const int first = blocks_.begin(b);
			add_scaled_rows(
				prob_, blocks_.end(b) - first,
				[&](int k) { return prob_->x[first + k]; },
				[&](int k) { return C_[first + k] * D_[first + k]; }, s, v);
		});
	for (int j = 0; j < prob_->n - 1; j++)
		Hs[j] += s[j];
}

double l2r_l2_svc_fun::fun(const double *w)
{
	// Adding the 0 of an instance outside the margin leaves the sum as
	// it is.
	const double loss = sum_terms([&](int i) {
		z_[i] = row_dot(i, w) * (double)prob_->y[i];
		const double d = 1 - z_[i];
		return d > 0 ? d * C_[i] * d : 0.0;
	});
	double f = 2 * loss;
	for (int j = 0; j < prob_->n; j++)
		f += w[j] * w[j];
	return 0.5 * f;
}

void l2r_l2_svc_fun::grad(const double *w, double *g)
{
	const auto of = [&](int i, double &a, double &c) {
		const bool active = z_[i] < 1;
		a = active ? (double)prob_->y[i] * C_[i] * (z_[i] - 1) : 0.0;
		c = active ? C_[i] : 0.0;
	};
	if (columns_)
		column_gradient(g, of);
	else
		packed_gradient(g, of);
	for (int j = 0; j < prob_->n; j++)
		g[j] = w[j] + 2 * g[j];
	// The generalized Hessian I + 2 X_I^T diag(C_I) X_I.
	for (int j = 0; j < (int)diag_.size(); j++)
		diag_[j] = 1 + 2 * diag_[j];
}

void packed_objective::packed_hv(const double *s, double *Hs)
{
	blocks_.sum_vectors(Hs, [&](int b, double *v) {
		const int *rows = I_.data() + blocks_.begin(b);
		add_scaled_rows(
			prob_, packed_[b], [&](int k) { return prob_->x[rows[k]]; },
			[&](int k) { return C_[rows[k]]; }, s, v);
	});
}

void l2r_l2_svc_fun::Hv(const double *s, double *Hs)
{
	// Hs = s + 2 X_I^T (C_I X_I s) over the active rows.
	if (columns_)
		column_hv(s, Hs);
	else
		packed_hv(s, Hs);
	for (int j = 0; j < prob_->n; j++)
		Hs[j] = s[j] + 2 * Hs[j];
}

l2r_smoothed_hinge_fun::l2r_smoothed_hinge_fun(const problem *prob, double cost_pos,
                                               double cost_neg, double mu, std::vector<int> starts,
                                               thread_pool *pool, stop_flag *stop)
	: packed_objective(prob, cost_pos, cost_neg, std::move(starts), pool, nullptr, stop),
	  mu_(mu), band_blocks_({0, 0}, prob->n, pool, nullptr, stop), step_(prob->l)
{
	for (int i = 0; i < prob->l; i++)
		nonzeros_ += row_length(prob->x[i]);
}

double l2r_smoothed_hinge_fun::slope(double m) const
{
	if (m >= 1)
		return 0;
	return in_band(m) ? (1 - m) / mu_ : 1;
}

double l2r_smoothed_hinge_fun::fun(const double *w)
{
	// Just after a line search (line_step), the margins are those at its
	// start plus t times its changes: no pass over the rows.
	const double t = line_t_;
	line_t_ = NAN;
	passes_ += std::isnan(t) ? 1 : 0;
	const double loss = sum_terms([&](int i) {
		z_[i] = std::isnan(t) ? row_dot(i, w) * (double)prob_->y[i] : z_[i] + t * step_[i];
		const double d = 1 - z_[i];
		if (d <= 0)
			return 0.0;
		return C_[i] * (d < mu_ ? d * d / (2 * mu_) : d - mu_ / 2);
	});
	return loss + 0.5 * dense_dot(prob_->n, w, w);
}

void l2r_smoothed_hinge_fun::grad(const double *w, double *g)
{
	passes_++;
	// The curvature C_i / mu of the band's rows is summed as C_i and
	// divided by mu once.
	packed_gradient(g, [&](int i, double &a, double &c) {
		const double m = z_[i];
		a = -(double)prob_->y[i] * C_[i] * slope(m);
		c = in_band(m) ? C_[i] : 0.0;
	});
	for (int j = 0; j < prob_->n; j++)
		g[j] += w[j];
	for (int j = 0; j < (int)diag_.size(); j++)
		diag_[j] = 1 + diag_[j] / mu_;
	gather_band();
}

void l2r_smoothed_hinge_fun::gather_band()
{
	band_.clear();
	for (int b = 0; b < blocks_.count(); b++)
		band_.insert(band_.end(), I_.begin() + blocks_.begin(b),
		             I_.begin() + blocks_.begin(b) + packed_[b]);
	std::vector<int64_t> before(band_.size() + 1, 0);
	for (size_t k = 0; k < band_.size(); k++)
		before[k + 1] = before[k] + row_length(prob_->x[band_[k]]);
	band_share_ = (double)before.back() / (double)std::max<int64_t>(nonzeros_, 1);
	band_blocks_.recut(nonzero_blocks(before, prob_->n, 0));
	const bool copied = before.back() <= nonzeros_ / band_copy_share;
	const size_t n = (size_t)prob_->n;
	dense_band_ = copied && before.back() * band_dense_share >= (int64_t)(band_.size() * n);
	if (dense_band_) {
		band_dense_.assign(band_.size() * n, 0.0);
		for (size_t k = 0; k < band_.size(); k++)
			for (const feature_node *x = prob_->x[band_[k]]; x->index != -1; x++)
				band_dense_[k * n + x->index - 1] = x->value;
		return;
	}
	band_rows_.resize(band_.size());
	if (copied)
		band_copy_.resize((size_t)before.back() + band_.size());
	for (size_t k = 0; k < band_.size(); k++) {
		const feature_node *x = prob_->x[band_[k]];
		if (copied) {
			feature_node *to = band_copy_.data() + before[k] + k;
			std::copy(x, x + before[k + 1] - before[k] + 1, to);
			x = to;
		}
		band_rows_[k] = x;
	}
}

void l2r_smoothed_hinge_fun::Hv(const double *s, double *Hs)
{
	// Hs = s + X_B^T (C_B / mu) X_B s over the band's rows.
	passes_ += band_share_;
	const int n = prob_->n;
	band_blocks_.sum_vectors(Hs, [&](int b, double *v) {
		const int first = band_blocks_.begin(b);
		if (dense_band_) {
			std::fill(v, v + n, 0.0);
			for (int k = first; k < band_blocks_.end(b); k++) {
				const double *x = &band_dense_[(size_t)k * n];
				dense_axpy(n, lane_dot(n, x, s) * C_[band_[k]], x, v);
			}
			return;
		}
		add_scaled_rows(
			prob_, band_blocks_.end(b) - first,
			[&](int k) { return band_rows_[first + k]; },
			[&](int k) { return C_[band_[first + k]]; }, s, v);
	});
	for (int j = 0; j < prob_->n; j++)
		Hs[j] = s[j] + Hs[j] / mu_;
}

double l2r_smoothed_hinge_fun::line_minimum(const double *w, const double *s)
{
	passes_++;
	blocks_.for_each([&](int b) {
		for (int i = blocks_.begin(b); i < blocks_.end(b); i++)
			step_[i] = row_dot(i, s) * (double)prob_->y[i];
	});
	const int n = prob_->n;
	const double ws = dense_dot(n, w, s), ss = dense_dot(n, s, s);
	// phi'(t) and phi''(t) for phi(t) = f(w + t s): phi' is piecewise
	// linear and increasing, so Newton's method on it, kept inside the
	// bracket of its sign change, ends on the piece of its root.
	const auto derivatives = [&](double t) {
		std::array<double, 2> d;
		blocks_.sum_vectors(d.data(), 2, [&](int b, double *v) {
			v[0] = v[1] = 0;
			for (int i = blocks_.begin(b); i < blocks_.end(b); i++) {
				const double m = z_[i] + t * step_[i];
				v[0] -= C_[i] * slope(m) * step_[i];
				if (in_band(m))
					v[1] += C_[i] * step_[i] * step_[i];
			}
		});
		return std::array<double, 2>{ws + t * ss + d[0], ss + d[1] / mu_};
	};
	const double at_zero = derivatives(0)[0];
	if (!(at_zero < 0))
		return 0;
	double low = 0, high = INFINITY, t = 1;
	for (int k = 0; k < line_search_steps; k++) {
		const std::array<double, 2> d = derivatives(t);
		if (fabs(d[0]) <= line_search_tolerance * -at_zero)
			break;
		(d[0] < 0 ? low : high) = t;
		const double next = t - d[0] / d[1];
		t = next > low && next < high ? next : std::isinf(high) ? 2 * t : (low + high) / 2;
	}
	return t;
}
