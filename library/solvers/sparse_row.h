// The products of a sparse row (nodes ended by index -1, 1-based indices)
// with a dense vector.
#ifndef SPARSE_ROW_H
#define SPARSE_ROW_H

#include "linear.h"

// w . x
inline double sparse_dot(const double *w, const feature_node *x)
{
	double s = 0;
	for (; x->index != -1; x++)
		s += w[x->index - 1] * x->value;
	return s;
}

// |x|^2
inline double sparse_sq_norm(const feature_node *x)
{
	double s = 0;
	for (; x->index != -1; x++)
		s += x->value * x->value;
	return s;
}

// w <- w + a x
inline void sparse_axpy(double a, const feature_node *x, double *w)
{
	for (; x->index != -1; x++)
		w[x->index - 1] += a * x->value;
}

#endif
