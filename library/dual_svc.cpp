// Dual coordinate descent with shrinking for L2-regularized L1-loss and
// L2-loss SVC:
//   min_a 0.5 a'(Q + D)a - e'a  s.t. 0 <= a_i <= U_i,  Q_ij = y_i y_j x_i'x_j,
// with D_ii = 0.5/C_i, U_i = inf for the L2 loss and D_ii = 0, U_i = C_i for
// the L1 loss.  w = sum_i a_i y_i x_i is kept current after every step.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "linear_internal.h"

const int max_passes = 1000;

void solve_l2r_l1l2_svc(const problem *prob, double *w, double eps,
                        double cost_pos, double cost_neg, int solver_type)
{
	const int l = prob->l;
	const int n = prob->n;
	// Tables indexed by y_i + 1: entry 0 for label -1, entry 2 for +1.
	double diag[3] = {0.5 / cost_neg, 0, 0.5 / cost_pos};
	double upper[3] = {INFINITY, 0, INFINITY};
	if (solver_type == L2R_L1LOSS_SVC_DUAL) {
		diag[0] = diag[2] = 0;
		upper[0] = cost_neg;
		upper[2] = cost_pos;
	}

	std::vector<double> alpha(l, 0.0), QD(l);
	std::vector<signed char> y(l);
	std::vector<int> order(l);
	for (int j = 0; j < n; j++)
		w[j] = 0;
	for (int i = 0; i < l; i++) {
		y[i] = prob->y[i] > 0 ? +1 : -1;
		QD[i] = diag[y[i] + 1] + sparse_sq_norm(prob->x[i]);
		order[i] = i;
	}

	int pass = 0;
	int active = l;
	double M_old = INFINITY, m_old = -INFINITY; // shrinking thresholds
	while (pass < max_passes) {
		double M_new = -INFINITY, m_new = INFINITY;
		shuffle_prefix(order, active);
		for (int s = 0; s < active; s++) {
			const int i = order[s];
			const feature_node *xi = prob->x[i];
			const int yi = y[i];
			const double G = yi * sparse_dot(w, xi) - 1 + diag[yi + 1] * alpha[i];
			const double U = upper[yi + 1];

			double PG = 0; // projected gradient
			if (alpha[i] == 0) {
				if (G > M_old) {
					std::swap(order[s], order[--active]);
					s--;
					continue;
				}
				if (G < 0)
					PG = G;
			} else if (alpha[i] == U) {
				if (G < m_old) {
					std::swap(order[s], order[--active]);
					s--;
					continue;
				}
				if (G > 0)
					PG = G;
			} else {
				PG = G;
			}
			M_new = std::max(M_new, PG);
			m_new = std::min(m_new, PG);

			if (fabs(PG) > 1.0e-12) {
				const double old = alpha[i];
				alpha[i] = std::min(std::max(old - G / QD[i], 0.0), U);
				sparse_axpy((alpha[i] - old) * yi, xi, w);
			}
		}

		pass++;
		if (pass % 10 == 0)
			info(".");
		if (M_new - m_new <= eps) {
			if (active == l)
				break;
			// Converged on the shrunk set: let every instance rejoin once more.
			info("*");
			active = l;
			M_old = INFINITY;
			m_old = -INFINITY;
			continue;
		}
		M_old = M_new > 0 ? M_new : INFINITY;
		m_old = m_new < 0 ? m_new : -INFINITY;
	}

	info("\noptimization finished, #iter = %d\n", pass);
	if (pass >= max_passes)
		info("\nWARNING: reaching max number of iterations\nUsing -s 2 may be faster (also see FAQ)\n\n");

	double v = 0;
	for (int j = 0; j < n; j++)
		v += w[j] * w[j];
	int nSV = 0;
	for (int i = 0; i < l; i++) {
		v += alpha[i] * (alpha[i] * diag[y[i] + 1] - 2);
		if (alpha[i] > 0)
			nSV++;
	}
	info("Objective value = %lf\n", v / 2);
	info("nSV = %d\n", nSV);
}
