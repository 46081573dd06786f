// The two L2-regularized primal objectives minimized by the trust-region
// optimizer, and the sparse row products they share.
#include <algorithm>
#include <cmath>
#include <utility>

#include "solvers/objective.h"
#include "solvers/sparse_row.h"

sparse_objective::sparse_objective(const problem *prob, double cost_pos, double cost_neg,
                                   std::vector<int> starts, thread_pool *pool,
                                   const process_sum *across, const column_sums *by_columns)
	: C_(prob->l), z_(prob->l), prob_(prob),
	  blocks_(starts.empty() || by_columns ? std::vector<int>{0, prob->l} : std::move(starts),
                  prob->n, by_columns ? nullptr : pool, across),
	  by_columns_(by_columns), pool_(pool), terms_(by_columns ? prob->l : 0)
{
	for (int i = 0; i < prob_->l; i++)
		C_[i] = prob_->y[i] == 1 ? cost_pos : cost_neg;
}

int sparse_objective::get_nr_variable(void) { return prob_->n; }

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

// By columns the terms are found side by side and then added in one
// chain, in instance order, as in one block.
template <class Term> double sparse_objective::instance_sum(const double *w, const Term &term)
{
	if (by_columns_)
		by_columns_->for_each_piece(pool_, [&](int first, int last) {
			by_columns_->row_products(first, last, w, terms_.data());
			for (int i = first; i < last; i++)
				terms_[i] = term(i, terms_[i]);
		});
	return blocks_.sum([&](int b) {
		double block_sum = 0;
		for (int i = blocks_.begin(b); i < blocks_.end(b); i++)
			block_sum += by_columns_ ? terms_[i] : term(i, row_dot(i, w));
		return block_sum;
	});
}

template <class Coefficient>
void sparse_objective::row_sum(double *out, const Coefficient &coefficient)
{
	if (by_columns_) {
		by_columns_->for_each_piece(pool_, [&](int first, int last) {
			for (int i = first; i < last; i++)
				terms_[i] = coefficient(i);
		});
		blocks_.sum_vectors(out, [&](int, double *v) {
			by_columns_->transpose_times(pool_, terms_.data(), v);
		});
		return;
	}
	blocks_.sum_vectors(out, [&](int b, double *v) {
		std::fill(v, v + prob_->n, 0.0);
		for (int i = blocks_.begin(b); i < blocks_.end(b); i++)
			add_row(i, coefficient(i), v);
	});
}

// Each instance's coefficient is the one of add_scaled_rows, found in the
// same order: (x_i . s), then times the curvature.
template <class Inside, class Curvature>
void sparse_objective::product_by_columns(const double *s, double *out, const Inside &inside,
                                          const Curvature &curvature)
{
	by_columns_->for_each_piece(pool_, [&](int first, int last) {
		by_columns_->row_products(first, last, s, terms_.data());
		for (int i = first; i < last; i++)
			terms_[i] = inside(i) ? terms_[i] * curvature(i) : 0.0;
	});
	blocks_.sum_vectors(out, [&](int, double *v) {
		by_columns_->transpose_times(pool_, terms_.data(), v);
	});
}

double l2r_lr_fun::fun(const double *w)
{
	const double loss = instance_sum(w, [&](int i, double dot) {
		z_[i] = dot;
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
	row_sum(g, [&](int i) {
		// For very negative margins exp overflows to infinity and sigma
		// comes out as 0, which is the right limit.
		const double y = (double)prob_->y[i];
		const double sigma = 1 / (1 + exp(-y * z_[i]));
		D_[i] = (1 - sigma) * sigma;
		z_[i] = (sigma - 1) * C_[i] * y;
		return z_[i];
	});
	for (int j = 0; j < prob_->n - 1; j++)
		g[j] += w[j];
}

void l2r_lr_fun::Hv(const double *s, double *Hs)
{
	// Hs = X^T diag(C D) X s + s, the regularization last.
	if (by_columns_)
		product_by_columns(
			s, Hs, [](int) { return true; }, [&](int i) { return C_[i] * D_[i]; });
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
	// The loss, non-negative, starts from +0: adding a 0 changes no bit.
	const double loss = instance_sum(w, [&](int i, double dot) {
		z_[i] = dot * (double)prob_->y[i];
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
	// By columns the inactive instances add zeros, which change no sum.
	if (by_columns_)
		row_sum(g, [&](int i) {
			inside_[i] = z_[i] < 1;
			return inside_[i] ? (double)prob_->y[i] * C_[i] * (z_[i] - 1) : 0.0;
		});
	else
		blocks_.sum_vectors(g, [&](int b, double *v) {
			// The coefficients are packed to the front of the block's part of
			// z in place: the packed count never passes i, so no margin is
			// overwritten before it is read.
			const int first = blocks_.begin(b);
			int count = 0;
			for (int i = first; i < blocks_.end(b); i++) {
				if (z_[i] < 1) {
					z_[first + count] =
						(double)prob_->y[i] * C_[i] * (z_[i] - 1);
					I_[first + count] = i;
					count++;
				}
			}
			active_[b] = count;
			std::fill(v, v + prob_->n, 0.0);
			for (int k = first; k < first + count; k++)
				add_row(I_[k], z_[k], v);
		});
	for (int j = 0; j < prob_->n; j++)
		g[j] = w[j] + 2 * g[j];
}

void l2r_l2_svc_fun::Hv(const double *s, double *Hs)
{
	// Hs = s + 2 X_I^T (C_I X_I s) over the active rows.
	if (by_columns_)
		product_by_columns(
			s, Hs, [&](int i) { return inside_[i] != 0; },
			[&](int i) { return C_[i]; });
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
