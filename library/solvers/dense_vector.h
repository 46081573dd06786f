// The dense vector operations of the trust-region optimizer, on vectors of
// n doubles.  Each runs in one fixed order, so its result depends on the
// inputs alone: not on an installed BLAS, its kernels or its threads.
#ifndef DENSE_VECTOR_H
#define DENSE_VECTOR_H

// x . y, summed in index order.
inline double dense_dot(int n, const double *x, const double *y)
{
	double s = 0;
	for (int i = 0; i < n; i++)
		s += x[i] * y[i];
	return s;
}

// x . y, summed in four interleaved lanes, added last as (0 + 1) + (2 + 3):
// as fixed an order as dense_dot's, whose additions the vector unit can
// make side by side.
inline double lane_dot(int n, const double *x, const double *y)
{
	double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
	int i = 0;
	for (; i + 4 <= n; i += 4) {
		s0 += x[i] * y[i];
		s1 += x[i + 1] * y[i + 1];
		s2 += x[i + 2] * y[i + 2];
		s3 += x[i + 3] * y[i + 3];
	}
	for (; i < n; i++)
		s0 += x[i] * y[i];
	return (s0 + s1) + (s2 + s3);
}

// y <- y + a x
inline void dense_axpy(int n, double a, const double *x, double *y)
{
	for (int i = 0; i < n; i++)
		y[i] += a * x[i];
}

// x <- a x
inline void dense_scale(int n, double a, double *x)
{
	for (int i = 0; i < n; i++)
		x[i] *= a;
}

// |x|, the Euclidean norm, in index order, without overflow or underflow
// in the squares: values too large or too small to be squared safely are
// scaled by a power of two first and summed apart.  Not finite when an
// entry is not.
double dense_norm(int n, const double *x);

#endif
