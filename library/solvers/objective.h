// The objective interface of the trust-region optimizer and the two
// L2-regularized primal objectives that implement it.
#ifndef OBJECTIVE_H
#define OBJECTIVE_H

#include <vector>

#include "linear.h"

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
	virtual ~function(void) {}
};

// What both primal objectives share: the per-instance costs, a work vector
// of one double per instance, and products of the data rows with vectors.
// The rows are walked as they are; the data is never copied or transposed.
class sparse_objective : public function {
public:
	int get_nr_variable(void) override;

protected:
	sparse_objective(const problem *prob, double cost_pos, double cost_neg);

	// out_i <- x_i . v for every instance i (out has l entries).
	void Xv(const double *v, double *out) const;
	// out <- sum over instances of v_i x_i (out has n entries).
	void XTv(const double *v, double *out) const;

	double row_dot(int i, const double *v) const;
	void add_row(int i, double a, double *out) const;

	std::vector<double> C; // cost_pos where y_i = +1, else cost_neg
	std::vector<double> z; // per-instance work vector, see the subclasses
	const problem *prob;
};

// L2-regularized logistic regression:
//   f(w) = 0.5 (w_0^2 + ... + w_{n-2}^2) + sum_i C_i log(1 + exp(-y_i w.x_i)).
// The last variable is not regularized.
class l2r_lr_fun : public sparse_objective {
public:
	l2r_lr_fun(const problem *prob, double cost_pos, double cost_neg);

	double fun(const double *w) override;
	void grad(const double *w, double *g) override;
	void Hv(const double *s, double *Hs) override;

private:
	// z holds X w after fun, the loss-gradient coefficients after grad.
	std::vector<double> D; // curvature sigma_i (1 - sigma_i) of the latest grad
};

// L2-regularized L2-loss SVC:
//   f(w) = 0.5 (w_0^2 + ... + w_{n-1}^2) + sum_i C_i max(0, 1 - y_i w.x_i)^2.
// Every variable is regularized.  Hv uses the generalized Hessian of the
// instances whose margin is below 1 at the latest grad.
class l2r_l2_svc_fun : public sparse_objective {
public:
	l2r_l2_svc_fun(const problem *prob, double cost_pos, double cost_neg);

	double fun(const double *w) override;
	void grad(const double *w, double *g) override;
	void Hv(const double *s, double *Hs) override;

private:
	// out <- sum over active k of v_k x_{I_k} (out has n entries).
	void subXTv(const double *v, double *out) const;

	// z holds the margins y_i w.x_i after fun; after grad its first sizeI
	// entries are the loss-gradient coefficients of the active instances.
	std::vector<int> I; // active instances in increasing order
	int sizeI;
};

#endif
