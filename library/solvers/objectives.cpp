// The two L2-regularized primal objectives minimized by the trust-region
// optimizer, and the sparse row products they share.
#include <cmath>

#include "solvers/objective.h"
#include "solvers/sparse_row.h"

sparse_objective::sparse_objective(const problem *prob_, double cost_pos, double cost_neg)
	: C(prob_->l), z(prob_->l), prob(prob_)
{
	for (int i = 0; i < prob->l; i++)
		C[i] = prob->y[i] == 1 ? cost_pos : cost_neg;
}

int sparse_objective::get_nr_variable(void) { return prob->n; }

double sparse_objective::row_dot(int i, const double *v) const { return sparse_dot(v, prob->x[i]); }

void sparse_objective::add_row(int i, double a, double *out) const
{
	sparse_axpy(a, prob->x[i], out);
}

void sparse_objective::Xv(const double *v, double *out) const
{
	for (int i = 0; i < prob->l; i++)
		out[i] = row_dot(i, v);
}

void sparse_objective::XTv(const double *v, double *out) const
{
	for (int j = 0; j < prob->n; j++)
		out[j] = 0;
	for (int i = 0; i < prob->l; i++)
		add_row(i, v[i], out);
}

l2r_lr_fun::l2r_lr_fun(const problem *prob_, double cost_pos, double cost_neg)
	: sparse_objective(prob_, cost_pos, cost_neg), D(prob_->l)
{}

double l2r_lr_fun::fun(const double *w)
{
	Xv(w, z.data());
	double loss = 0;
	for (int i = 0; i < prob->l; i++) {
		// Both branches hand exp a non-positive argument, so it cannot overflow.
		const double yz = (double)prob->y[i] * z[i];
		if (yz >= 0)
			loss += C[i] * log(1 + exp(-yz));
		else
			loss += C[i] * (log(1 + exp(yz)) - yz);
	}
	double f = 2 * loss;
	for (int j = 0; j < prob->n - 1; j++)
		f += w[j] * w[j];
	return 0.5 * f;
}

void l2r_lr_fun::grad(const double *w, double *g)
{
	// For very negative margins exp overflows to infinity and sigma comes
	// out as 0, which is the right limit.
	for (int i = 0; i < prob->l; i++) {
		const double y = (double)prob->y[i];
		const double sigma = 1 / (1 + exp(-y * z[i]));
		D[i] = (1 - sigma) * sigma;
		z[i] = (sigma - 1) * C[i] * y;
	}
	XTv(z.data(), g);
	for (int j = 0; j < prob->n - 1; j++)
		g[j] += w[j];
}

void l2r_lr_fun::Hv(const double *s, double *Hs)
{
	// Hs = X^T diag(C D) X s + s, reading each row once: its product with
	// s, scaled, is added into Hs while the row is still in cache.  Every
	// entry of Hs receives the same terms in the same order as when X s is
	// formed first, so the result is the same to the bit; the
	// regularization comes last.
	for (int j = 0; j < prob->n; j++)
		Hs[j] = 0;
	for (int i = 0; i < prob->l; i++)
		add_row(i, row_dot(i, s) * (C[i] * D[i]), Hs);
	for (int j = 0; j < prob->n - 1; j++)
		Hs[j] += s[j];
}

l2r_l2_svc_fun::l2r_l2_svc_fun(const problem *prob_, double cost_pos, double cost_neg)
	: sparse_objective(prob_, cost_pos, cost_neg), I(prob_->l), sizeI(0)
{}

double l2r_l2_svc_fun::fun(const double *w)
{
	Xv(w, z.data());
	double loss = 0;
	for (int i = 0; i < prob->l; i++) {
		z[i] *= (double)prob->y[i];
		const double d = 1 - z[i];
		if (d > 0)
			loss += d * C[i] * d;
	}
	double f = 2 * loss;
	for (int j = 0; j < prob->n; j++)
		f += w[j] * w[j];
	return 0.5 * f;
}

void l2r_l2_svc_fun::grad(const double *w, double *g)
{
	// The coefficients are packed to the front of z in place: sizeI never
	// passes i, so no margin is overwritten before it is read.
	sizeI = 0;
	for (int i = 0; i < prob->l; i++) {
		if (z[i] < 1) {
			z[sizeI] = (double)prob->y[i] * C[i] * (z[i] - 1);
			I[sizeI] = i;
			sizeI++;
		}
	}
	subXTv(z.data(), g);
	for (int j = 0; j < prob->n; j++)
		g[j] = w[j] + 2 * g[j];
}

void l2r_l2_svc_fun::Hv(const double *s, double *Hs)
{
	// Hs = s + 2 X_I^T (C_I X_I s) over the active rows, each read once as
	// in l2r_lr_fun::Hv.
	for (int j = 0; j < prob->n; j++)
		Hs[j] = 0;
	for (int k = 0; k < sizeI; k++)
		add_row(I[k], row_dot(I[k], s) * C[I[k]], Hs);
	for (int j = 0; j < prob->n; j++)
		Hs[j] = s[j] + 2 * Hs[j];
}

void l2r_l2_svc_fun::subXTv(const double *v, double *out) const
{
	for (int j = 0; j < prob->n; j++)
		out[j] = 0;
	for (int k = 0; k < sizeI; k++)
		add_row(I[k], v[k], out);
}
