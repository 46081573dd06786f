// The two L2-regularized primal objectives minimized by the trust-region
// optimizer, and the sparse row products they share.
#include <algorithm>
#include <cmath>
#include <utility>

#include "solvers/objective.h"
#include "solvers/sparse_row.h"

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
	double a = sparse_dot(v, prob->x[row(0)]) * coefficient(0);
	for (int k = 1; k < count; k++) {
		const feature_node *x = prob->x[row(k - 1)]; // added into out with a
		const feature_node *next = prob->x[row(k)];  // multiplied with v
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
	sparse_axpy(a, prob->x[row(count - 1)], out);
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
				prob_, blocks_.end(b) - first, [&](int k) { return first + k; },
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
	if (columns_)
		column_gradient(g, [&](int i, double &a, double &c) {
			const bool active = z_[i] < 1;
			a = active ? (double)prob_->y[i] * C_[i] * (z_[i] - 1) : 0.0;
			c = active ? C_[i] : 0.0;
		});
	else
		packed_gradient(g);
	for (int j = 0; j < prob_->n; j++)
		g[j] = w[j] + 2 * g[j];
	// The generalized Hessian I + 2 X_I^T diag(C_I) X_I.
	for (int j = 0; j < (int)diag_.size(); j++)
		diag_[j] = 1 + 2 * diag_[j];
}

void l2r_l2_svc_fun::packed_gradient(double *g)
{
	sum_gradient(g, [&](int b, double *v, double *d) {
		// The coefficients are packed to the front of the block's part of
		// z in place: the packed count never passes i, so no margin is
		// overwritten before it is read.
		const int first = blocks_.begin(b);
		int count = 0;
		for (int i = first; i < blocks_.end(b); i++) {
			if (z_[i] < 1) {
				z_[first + count] = (double)prob_->y[i] * C_[i] * (z_[i] - 1);
				I_[first + count] = i;
				count++;
			}
		}
		active_[b] = count;
		for (int k = first; k < first + count; k++)
			add_row_terms(I_[k], z_[k], C_[I_[k]], v, d);
	});
}

void l2r_l2_svc_fun::Hv(const double *s, double *Hs)
{
	// Hs = s + 2 X_I^T (C_I X_I s) over the active rows.
	if (columns_)
		column_hv(s, Hs);
	else
		blocks_.sum_vectors(Hs, [&](int b, double *v) {
			const int *rows = I_.data() + blocks_.begin(b);
			add_scaled_rows(
				prob_, active_[b], [&](int k) { return rows[k]; },
				[&](int k) { return C_[rows[k]]; }, s, v);
		});
	for (int j = 0; j < prob_->n; j++)
		Hs[j] = s[j] + 2 * Hs[j];
}
