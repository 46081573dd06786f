// L1-regularized L2-loss SVC (L1R_L2LOSS_SVC):
//   min_w sum_j |w_j| + sum_i C_i max(0, 1 - y_i w'x_i)^2,
// by coordinate descent on the column problem.  The columns are shared
// with the other classes and left as they are; each entry is read as
// u_ij = y_i x_ij, so that the slack b_i = 1 - w'u_i moves by -d u_ij when
// w_j moves by d.  In the parallel engine the long columns step block by
// block (see column_blocks).
#include <algorithm>
#include <vector>

#include "solvers/column_blocks.h"
#include "solvers/coordinate_descent.h"
#include "solvers/l1r_loss.h"
#include "solvers/solvers.h"

namespace {

class l2_svc_loss : public l1r_loss {
public:
	l2_svc_loss(const problem &cols, const int *y, double cost_pos, double cost_neg,
	            thread_pool *pool)
		: cols_(cols), cost_by_sign_{cost_neg, 0, cost_pos}, sign_(cols.l),
		  slack_(cols.l, 1.0), curv_bound_(cols.n, 0.0),
		  blocks_(cols, pool,
	                  [this](const feature_node *begin, const feature_node *end, double d) {
				  move_slack(begin, end, d);
			  })
	{
		for (int i = 0; i < cols.l; i++)
			sign_[i] = y[i] > 0 ? +1 : -1;
		for (int j = 0; j < cols.n; j++)
			for (const feature_node *x = cols.x[j]; x->index != -1; x++) {
				const int i = x->index - 1;
				curv_bound_[j] += cost(i) * x->value * x->value;
			}
	}

	bool penalized(int) const override { return true; }

	l1r_derivatives derivatives(int j) override
	{
		double sums[2] = {0, 0}; // the halves of G and H
		blocks_.sum_column(j, 2, sums,
		                   [this](const feature_node *begin, const feature_node *end,
		                          double *s) { derivative_sums(begin, end, s); });
		G_ = 2 * sums[0];
		return {G_, std::max(2 * sums[1], rounding_noise)};
	}

	double newton_step(int, const l1r_derivatives &der, double w_j) const override
	{
		return soft_threshold_step(der.G, der.H, w_j);
	}

	void begin_line_search(int) override
	{
		applied_ = 0;
		loss_before_known_ = false;
	}

	bool try_step(int j, double d, double cond) override
	{
		if (blocks_.split(j))
			return blocks_.try_step(
				j, d, bounded_decrease(j, d, cond), cond,
				[this, d](const feature_node *begin, const feature_node *end) {
					return loss_change(begin, end, d);
				});
		// curv_bound d^2 + G d bounds the change of the loss from above, so
		// this accepts many steps without summing the loss.
		if (bounded_decrease(j, d, cond)) {
			shift_slack(j, d);
			return true;
		}
		// The column loss before the search, summed only once a trial needs
		// it; until then the slacks follow no trial.
		if (!loss_before_known_) {
			loss_before_ = column_loss(j);
			loss_before_known_ = true;
		}
		shift_slack(j, d);
		return cond + column_loss(j) - loss_before_ <= 0;
	}

	void rebuild(const double *w) override
	{
		blocks_.settle();
		std::fill(slack_.begin(), slack_.end(), 1.0);
		for (int j = 0; j < cols_.n; j++)
			if (w[j] != 0)
				for (const feature_node *x = cols_.x[j]; x->index != -1; x++)
					slack_[x->index - 1] -= w[j] * u(*x);
	}

	double loss_value() const override
	{
		double v = 0;
		for (int i = 0; i < cols_.l; i++)
			if (slack_[i] > 0)
				v += cost(i) * slack_[i] * slack_[i];
		return v;
	}

	const problem &columns() const override { return cols_; }

	double curvature(int i) const override { return slack_[i] > 0 ? 2 * cost(i) : 0; }

	void settle() override { blocks_.settle(); }

private:
	double cost(int i) const { return cost_by_sign_[sign_[i] + 1]; }
	// u_ij = y_i x_ij for the entry x = (i + 1, x_ij) of column j; a sign
	// flip is exact, so no rounding enters.
	double u(const feature_node &x) const { return sign_[x.index - 1] * x.value; }

	bool bounded_decrease(int j, double d, double cond) const
	{
		return curv_bound_[j] * d * d + G_ * d + cond <= 0;
	}

	// Adds the halves of G and H over the entries from begin to end (or to
	// the column's end, when end is null).
	void derivative_sums(const feature_node *begin, const feature_node *end, double *s) const
	{
		double G = s[0], H = s[1];
		for (const feature_node *x = begin; x != end && x->index != -1; x++) {
			const int i = x->index - 1;
			if (slack_[i] > 0) {
				const double u_ij = u(*x);
				const double t = cost(i) * u_ij;
				G -= t * slack_[i];
				H += t * u_ij;
			}
		}
		s[0] = G;
		s[1] = H;
	}

	// The change of the loss over the instances of the entries [begin, end)
	// when their weight moves by d.
	double loss_change(const feature_node *begin, const feature_node *end, double d) const
	{
		double v = 0;
		for (const feature_node *x = begin; x != end; x++) {
			const int i = x->index - 1;
			const double after = slack_[i] - d * u(*x);
			if (after > 0)
				v += cost(i) * after * after;
			if (slack_[i] > 0)
				v -= cost(i) * slack_[i] * slack_[i];
		}
		return v;
	}

	void move_slack(const feature_node *begin, const feature_node *end, double d)
	{
		for (const feature_node *x = begin; x != end; x++)
			slack_[x->index - 1] -= d * u(*x);
	}

	// Moves the slacks of column j from the step applied so far to d.
	void shift_slack(int j, double d)
	{
		const double d_diff = applied_ - d;
		for (const feature_node *x = cols_.x[j]; x->index != -1; x++)
			slack_[x->index - 1] += d_diff * u(*x);
		applied_ = d;
	}

	// The loss of the instances of column j.
	double column_loss(int j) const
	{
		double v = 0;
		for (const feature_node *x = cols_.x[j]; x->index != -1; x++) {
			const int i = x->index - 1;
			if (slack_[i] > 0)
				v += cost(i) * slack_[i] * slack_[i];
		}
		return v;
	}

	const problem &cols_;
	const double cost_by_sign_[3]; // by sign + 1
	std::vector<signed char> sign_;
	std::vector<double> slack_;      // 1 - w'u_i
	std::vector<double> curv_bound_; // sum over column j of C_i x_ij^2
	// The line search of the current column.
	double G_ = 0;
	double applied_ = 0;     // trial step the slacks currently follow
	double loss_before_ = 0; // column loss before the search
	bool loss_before_known_ = false;
	column_blocks blocks_;
};

} // namespace

void solve_l1r_l2_svc(const problem *col_prob, const int *y, double *w, double tol, double cost_pos,
                      double cost_neg, task_context &task, const solver_start &start)
{
	l2_svc_loss loss(*col_prob, y, cost_pos, cost_neg, task.pool);
	add_passes(start,
	           l1r_coordinate_descent(loss, col_prob->n, col_prob->l, w, tol, task, start.w));
}
