// The level-1 BLAS routines of the trust-region optimizer, through their
// by-reference Fortran interface: every argument is passed by address.
#ifndef BLAS_H
#define BLAS_H

extern "C" {
double dnrm2_(const int *n, const double *x, const int *incx);
double ddot_(const int *n, const double *x, const int *incx, const double *y, const int *incy);
void daxpy_(const int *n, const double *a, const double *x, const int *incx, double *y,
            const int *incy);
void dscal_(const int *n, const double *a, double *x, const int *incx);
}

#endif
