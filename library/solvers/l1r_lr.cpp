// L1-regularized logistic regression (L1R_LR):
//   min_w sum_{j < n-1} |w_j| + sum_i C_i log(1 + exp(-y_i w'x_i)),
// by coordinate descent on the column problem.  The last weight is an
// unpenalized intercept.  exp(w'x_i) is cached per instance, so the
// derivatives need no exponentials.  In the parallel engine the long
// columns step block by block (see column_blocks).
#include <algorithm>
#include <cmath>
#include <vector>

#include "solvers/column_blocks.h"
#include "solvers/l1r_loss.h"
#include "solvers/solvers.h"

namespace {

const double max_step = 10;

class logistic_loss : public l1r_loss {
public:
	logistic_loss(const problem &cols, const int *y, double cost_pos, double cost_neg,
	              thread_pool *pool)
		: cols_(cols), cost_by_sign_{cost_neg, 0, cost_pos}, sign_(cols.l),
		  exp_score_(cols.l, 1.0), trial_exp_score_(cols.l), col_max_(cols.n, 0.0),
		  col_cost_sum_(cols.n, 0.0), col_neg_sum_(cols.n, 0.0), col_pos_sum_(cols.n, 0.0),
		  blocks_(cols, pool,
	                  [this](const feature_node *begin, const feature_node *end, double d) {
				  move_scores(begin, end, d);
			  })
	{
		for (int i = 0; i < cols.l; i++)
			sign_[i] = y[i] > 0 ? +1 : -1;
		double min_value = 0;
		for (int j = 0; j < cols.n; j++)
			for (const feature_node *x = cols.x[j]; x->index != -1; x++) {
				const int i = x->index - 1;
				min_value = std::min(min_value, x->value);
				col_max_[j] = std::max(col_max_[j], x->value);
				col_cost_sum_[j] += cost(i);
				(sign_[i] == -1 ? col_neg_sum_ : col_pos_sum_)[j] +=
					cost(i) * x->value;
			}
		all_nonneg_ = min_value >= 0;
	}

	bool penalized(int j) const override { return j != cols_.n - 1; }

	l1r_derivatives derivatives(int j) override
	{
		double sums[3] = {0, 0, 0}; // A, B, H
		blocks_.sum_column(j, 3, sums,
		                   [this](const feature_node *begin, const feature_node *end,
		                          double *s) { derivative_sums(begin, end, s); });
		A_ = sums[0];
		B_ = sums[1];
		return {col_neg_sum_[j] - B_, sums[2]};
	}

	double newton_step(int j, const l1r_derivatives &der, double w_j) const override
	{
		double d;
		if (penalized(j))
			d = soft_threshold_step(der.G, der.H, w_j);
		else
			// Without curvature (no entries, or only zero values) -G/H is
			// 0/0; the weight then has no effect on the loss and stays.
			d = der.H > 0 ? -der.G / der.H : 0;
		return d > -max_step ? std::min(d, max_step) : -max_step;
	}

	void begin_line_search(int) override {}

	bool try_step(int j, double d, double cond) override
	{
		if (blocks_.split(j))
			return blocks_.try_step(
				j, d, all_nonneg_ && approximately_decreases(j, d, cond),
				cond + d * col_neg_sum_[j],
				[this, d](const feature_node *begin, const feature_node *end) {
					return loss_change(begin, end, d);
				});
		if (all_nonneg_ && approximately_decreases(j, d, cond)) {
			for (const feature_node *x = cols_.x[j]; x->index != -1; x++)
				exp_score_[x->index - 1] *= exp(d * x->value);
			return true;
		}
		return exactly_decreases(j, d, cond);
	}

	void rebuild(const double *w) override
	{
		blocks_.settle();
		std::fill(exp_score_.begin(), exp_score_.end(), 0.0);
		for (int j = 0; j < cols_.n; j++)
			if (w[j] != 0)
				for (const feature_node *x = cols_.x[j]; x->index != -1; x++)
					exp_score_[x->index - 1] += w[j] * x->value;
		for (double &e : exp_score_)
			e = exp(e);
	}

	double loss_value() const override
	{
		double v = 0;
		for (int i = 0; i < cols_.l; i++)
			v += sign_[i] == 1 ? cost(i) * log(1 / exp_score_[i] + 1)
			                   : cost(i) * log(1 + exp_score_[i]);
		return v;
	}

	const problem &columns() const override { return cols_; }

	double curvature(int i) const override
	{
		const double e = exp_score_[i];
		return cost(i) * e / ((1 + e) * (1 + e));
	}

	void settle() override { blocks_.settle(); }

private:
	double cost(int i) const { return cost_by_sign_[sign_[i] + 1]; }

	// Adds A = sum C_i x_ij e_i / (e_i + 1), B = sum C_i x_ij / (e_i + 1)
	// and H over the entries from begin to end (or to the column's end,
	// when end is null), with e_i = exp(w'x_i).
	void derivative_sums(const feature_node *begin, const feature_node *end, double *s) const
	{
		double A = s[0], B = s[1], H = s[2];
		for (const feature_node *x = begin; x != end && x->index != -1; x++) {
			const int i = x->index - 1;
			const double e = exp_score_[i];
			const double t = x->value / (e + 1);
			const double q = cost(i) * t;
			const double r = e * q;
			B += q;
			A += r;
			H += t * r;
		}
		s[0] = A;
		s[1] = B;
		s[2] = H;
	}

	// The change of the loss, less d times the column's sum over the -1
	// instances, over the instances of the entries [begin, end) when their
	// weight moves by d.
	double loss_change(const feature_node *begin, const feature_node *end, double d) const
	{
		double v = 0;
		for (const feature_node *x = begin; x != end; x++) {
			const double f = exp(d * x->value);
			const double e = exp_score_[x->index - 1] * f;
			v += cost(x->index - 1) * log((1 + e) / (e + f));
		}
		return v;
	}

	void move_scores(const feature_node *begin, const feature_node *end, double d)
	{
		for (const feature_node *x = begin; x != end; x++)
			exp_score_[x->index - 1] *= exp(d * x->value);
	}

	// Two upper bounds on the change of the loss, valid only when no value
	// is negative; either one at or below zero accepts the step without
	// visiting the column's entries.
	bool approximately_decreases(int j, double d, double cond) const
	{
		const double x_max = col_max_[j];
		const double cost_sum = col_cost_sum_[j];
		const double z = exp(d * x_max);
		const double a1 = cost_sum * log(1 + (z - 1) * A_ / x_max / cost_sum) + cond -
		                  d * col_pos_sum_[j];
		const double a2 = cost_sum * log(1 + (1 / z - 1) * B_ / x_max / cost_sum) + cond +
		                  d * col_neg_sum_[j];
		return std::min(a1, a2) <= 0;
	}

	// The trial scores go to scratch so that a rejected step needs no undo.
	bool exactly_decreases(int j, double d, double cond)
	{
		cond += d * col_neg_sum_[j];
		size_t p = 0;
		for (const feature_node *x = cols_.x[j]; x->index != -1; x++, p++) {
			const double f = exp(d * x->value);
			const double e = exp_score_[x->index - 1] * f;
			trial_exp_score_[p] = e;
			cond += cost(x->index - 1) * log((1 + e) / (e + f));
		}
		if (cond > 0)
			return false;
		p = 0;
		for (const feature_node *x = cols_.x[j]; x->index != -1; x++, p++)
			exp_score_[x->index - 1] = trial_exp_score_[p];
		return true;
	}

	const problem &cols_;
	const double cost_by_sign_[3]; // by sign + 1
	std::vector<signed char> sign_;
	std::vector<double> exp_score_;       // exp(w'x_i)
	std::vector<double> trial_exp_score_; // by position within a column
	std::vector<double> col_max_;         // largest value of each column, at least 0
	std::vector<double> col_cost_sum_;    // sum of C_i over each column
	std::vector<double> col_neg_sum_;     // sum of C_i x_ij over instances labelled -1
	std::vector<double> col_pos_sum_;     // sum of C_i x_ij over instances labelled +1
	bool all_nonneg_ = true;
	// The derivative sums of the current column, for the approximate test.
	double A_ = 0;
	double B_ = 0;
	column_blocks blocks_;
};

} // namespace

void solve_l1r_lr(const problem *col_prob, const int *y, double *w, double tol, double cost_pos,
                  double cost_neg, task_context &task, const solver_start &start)
{
	logistic_loss loss(*col_prob, y, cost_pos, cost_neg, task.pool);
	add_passes(start,
	           l1r_coordinate_descent(loss, col_prob->n, col_prob->l, w, tol, task, start.w));
}
