// The objective interface of the trust-region optimizer and the two
// L2-regularized primal objectives that implement it.
#ifndef OBJECTIVE_H
#define OBJECTIVE_H

#include "linear.h"

// A smooth function of n variables, seen by the optimizer through its
// value, gradient and (generalized) Hessian-vector products.  The
// operations are not const: they keep per-point caches.
class function {
public:
	virtual double fun(double *w) = 0;
	virtual void grad(double *w, double *g) = 0;
	virtual void Hv(double *s, double *Hs) = 0;
	virtual int get_nr_variable(void) = 0;
	virtual ~function(void) {}
};

// L2-regularized logistic regression; the last variable is not regularized.
class l2r_lr_fun : public function {
public:
	l2r_lr_fun(const problem *prob, double cost_pos, double cost_neg);
	~l2r_lr_fun();

	double fun(double *w);
	void grad(double *w, double *g);
	void Hv(double *s, double *Hs);
	int get_nr_variable(void);
};

// L2-regularized L2-loss SVC; every variable is regularized.
class l2r_l2_svc_fun : public function {
public:
	l2r_l2_svc_fun(const problem *prob, double cost_pos, double cost_neg);
	~l2r_l2_svc_fun();

	double fun(double *w);
	void grad(double *w, double *g);
	void Hv(double *s, double *Hs);
	int get_nr_variable(void);
};

#endif
