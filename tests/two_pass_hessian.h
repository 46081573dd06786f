// The Hessian-vector products of the two primal objectives written out as
// two passes over the rows: first each row's product with s, scaled by
// the row's coefficient, then the sum of the scaled rows, and the
// regularization last.  The library must give the same bits.
#ifndef TESTS_TWO_PASS_HESSIAN_H
#define TESTS_TWO_PASS_HESSIAN_H

#include <cmath>
#include <vector>

#include "fixtures.h"
#include "linear.h"

struct hessian_row {
	int i;    // the instance
	double c; // its coefficient in X^T diag(c) X
};

// The rows of the (generalized) Hessian at w of the objective of
// solver_type (L2R_LR or L2R_L2LOSS_SVC), in increasing order: every row
// with C_i sigma_i (1 - sigma_i) for the logistic loss, where sigma_i is
// the sigmoid of the margin y_i w.x_i; the rows of margin below 1 with
// C_i for the L2-loss SVC, whose factor 2 comes with the regularization.
inline std::vector<hessian_row> hessian_rows(int solver_type, const problem &prob,
                                             const std::vector<double> &w, double cost_pos,
                                             double cost_neg)
{
	std::vector<hessian_row> rows;
	for (int i = 0; i < prob.l; i++) {
		const double C = prob.y[i] == 1 ? cost_pos : cost_neg;
		const double y = (double)prob.y[i];
		const double wx = row_dot(w, prob.x[i]);
		if (solver_type == L2R_LR) {
			const double sigma = 1 / (1 + std::exp(-y * wx));
			rows.push_back({i, C * ((1 - sigma) * sigma)});
		} else if (wx * y < 1) {
			rows.push_back({i, C});
		}
	}
	return rows;
}

// H s in two passes over the given rows.  The logistic loss leaves the
// last variable out of the regularization.
inline std::vector<double> two_pass_Hv(int solver_type, const problem &prob,
                                       const std::vector<hessian_row> &rows,
                                       const std::vector<double> &s)
{
	std::vector<double> Xs(rows.size());
	for (size_t k = 0; k < rows.size(); k++)
		Xs[k] = row_dot(s, prob.x[rows[k].i]) * rows[k].c;
	std::vector<double> Hs(prob.n, 0.0);
	for (size_t k = 0; k < rows.size(); k++)
		for (const feature_node *x = prob.x[rows[k].i]; x->index != -1; x++)
			Hs[x->index - 1] += Xs[k] * x->value;
	if (solver_type == L2R_LR) {
		for (int j = 0; j < prob.n - 1; j++)
			Hs[j] += s[j];
	} else {
		for (int j = 0; j < prob.n; j++)
			Hs[j] = s[j] + 2 * Hs[j];
	}
	return Hs;
}

#endif
