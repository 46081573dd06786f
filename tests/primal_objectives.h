// The primal objectives that the tests check optima against, computed
// from the weights alone.
#ifndef TESTS_PRIMAL_OBJECTIVES_H
#define TESTS_PRIMAL_OBJECTIVES_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "fixtures.h"

// The primal objective of a two-class model with labels +1/-1: the L2 or
// L1 penalty (types 0 and 6 leave the last weight out) plus C times the loss.
inline double primal_objective(int type, const problem &prob, double C, const model &m)
{
	const std::vector<double> w(m.w, m.w + prob.n);
	const bool last_free = type == L2R_LR || type == L1R_LR;
	double penalty = 0;
	for (int j = 0; j < prob.n; j++) {
		if (last_free && j == prob.n - 1)
			continue;
		penalty += type >= L1R_L2LOSS_SVC ? std::fabs(w[j]) : 0.5 * w[j] * w[j];
	}
	double loss = 0;
	for (int i = 0; i < prob.l; i++) {
		const double margin = prob.y[i] * row_dot(w, prob.x[i]);
		const double hinge = std::max(0.0, 1 - margin);
		if (type == L2R_LR || type == L1R_LR)
			loss += std::log1p(std::exp(-margin));
		else if (type == L2R_L1LOSS_SVC_DUAL)
			loss += hinge;
		else
			loss += hinge * hinge;
	}
	return penalty + C * loss;
}

// 0.5 sum_k |w_k|^2 + sum_i C_{y_i} max(0, max_{k != y_i} (1 + w_k.x_i - w_{y_i}.x_i)).
inline double primal_objective(const model &m, const problem &prob, const std::vector<double> &cost)
{
	const int K = m.nr_class;
	const std::vector<double> w(m.w, m.w + (size_t)prob.n * K);
	double p = 0;
	for (const double v : w)
		p += v * v / 2;
	for (int i = 0; i < prob.l; i++) {
		const int y = (int)(std::find(m.label, m.label + K, prob.y[i]) - m.label);
		const double own = row_dot(w, prob.x[i], K, y);
		double loss = 0;
		for (int k = 0; k < K; k++)
			if (k != y)
				loss = std::max(loss, 1 + row_dot(w, prob.x[i], K, k) - own);
		p += cost[y] * loss;
	}
	return p;
}

#endif
