// The kernels of the trust-region types (0 and 2), side by side in one run.
//
// Hessian-vector products on the rows of Fashion-MNIST 0 against 6 (12000
// images of 784 pixels scaled to [0, 1], zeros left out, and a bias node),
// read from Debian's dataset-fashion-mnist, in time per non-zero: the
// one-pass floor (one dot product and one axpy per row), the two-pass
// product (X s over all rows, then X^T of it over all rows again) and the
// library's products of both objectives, at w = 0 where every row
// counts.
//
// The optimizer's dense vector operations at the lengths of a weight
// vector: the library's fixed-order loops and, when a BLAS was found at
// build time, the BLAS routines they replace (whichever libblas.so.3 the
// loader picks: choose with LD_LIBRARY_PATH and OPENBLAS_NUM_THREADS).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "fashion_mnist_skip.h"
#include "linear.h"
#include "solvers/dense_vector.h"
#include "solvers/objective.h"
#include "solvers/sparse_row.h"

#ifdef LINEAR_BENCH_BLAS
extern "C" {
double dnrm2_(const int *n, const double *x, const int *incx);
double ddot_(const int *n, const double *x, const int *incx, const double *y, const int *incy);
void daxpy_(const int *n, const double *a, const double *x, const int *incx, double *y,
            const int *incy);
void dscal_(const int *n, const double *a, double *x, const int *incx);
}
#endif

namespace {

const image_rows &images()
{
	static const image_rows rows(false);
	return rows;
}

void count_nonzeros(benchmark::State &state)
{
	state.counters["per_nonzero"] = benchmark::Counter(
		(double)images().nonzeros,
		benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.counters["rows"] = images().prob().l;
}

std::vector<double> direction(int n)
{
	std::vector<double> s(n);
	for (int j = 0; j < n; j++)
		s[j] = 0.5 - (double)((j * 7919LL) % 1000) / 1000;
	return s;
}

// out = X^T X v, one dot product and one axpy per row: the least one pass
// over the rows can do.
void BM_hv_floor(benchmark::State &state)
{
	if (!have_images(state, images()))
		return;
	const problem &prob = images().prob();
	const std::vector<double> v = direction(prob.n);
	std::vector<double> out(prob.n);
	for (auto _ : state) {
		std::fill(out.begin(), out.end(), 0.0);
		for (int i = 0; i < prob.l; i++)
			sparse_axpy(sparse_dot(v.data(), prob.x[i]), prob.x[i], out.data());
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	count_nonzeros(state);
}

// The logistic loss's product as it was written before, in two passes:
// the products of every row with s into a work vector of one double per
// row, scaled by C_i D_i (here at w = 0, D_i = 1/4), then the sum of the
// scaled rows, then the regularization.
void BM_hv_two_pass(benchmark::State &state)
{
	if (!have_images(state, images()))
		return;
	const problem &prob = images().prob();
	const std::vector<double> s = direction(prob.n);
	const std::vector<double> C(prob.l, 1.0), D(prob.l, 0.25);
	std::vector<double> Hs(prob.n);
	for (auto _ : state) {
		std::vector<double> wa(prob.l);
		for (int i = 0; i < prob.l; i++)
			wa[i] = sparse_dot(s.data(), prob.x[i]);
		for (int i = 0; i < prob.l; i++)
			wa[i] *= C[i] * D[i];
		std::fill(Hs.begin(), Hs.end(), 0.0);
		for (int i = 0; i < prob.l; i++)
			sparse_axpy(wa[i], prob.x[i], Hs.data());
		for (int j = 0; j < prob.n - 1; j++)
			Hs[j] += s[j];
		benchmark::DoNotOptimize(Hs.data());
		benchmark::ClobberMemory();
	}
	count_nonzeros(state);
}

// The library's product of each objective at w = 0.
template <class objective> void BM_hv_library(benchmark::State &state)
{
	if (!have_images(state, images()))
		return;
	const problem &prob = images().prob();
	objective obj(&prob, 1.0, 1.0);
	std::vector<double> w(prob.n, 0.0), g(prob.n), Hs(prob.n);
	const std::vector<double> s = direction(prob.n);
	obj.fun(w.data());
	obj.grad(w.data(), g.data());
	for (auto _ : state) {
		obj.Hv(s.data(), Hs.data());
		benchmark::DoNotOptimize(Hs.data());
		benchmark::ClobberMemory();
	}
	count_nonzeros(state);
}

double minimum(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_hv_floor)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_hv_two_pass)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
BENCHMARK_TEMPLATE(BM_hv_library, l2r_lr_fun)
	->Unit(benchmark::kMillisecond)
	->ComputeStatistics("min", minimum);
BENCHMARK_TEMPLATE(BM_hv_library, l2r_l2_svc_fun)
	->Unit(benchmark::kMillisecond)
	->ComputeStatistics("min", minimum);

// The optimizer's vector operations on n doubles, by the library's loops
// (LIBRARY) or the BLAS (BLAS).
enum impl { LIBRARY, BLAS };
enum operation { DOT, NORM, AXPY, SCALE };

template <impl I, operation O> void BM_vector(benchmark::State &state)
{
	int n = (int)state.range(0);
	const int inc = 1;
	std::vector<double> x = direction(n), y = direction(n + 1);
	double a = 0.999;
	for (auto _ : state) {
		if (O == DOT) {
			double d;
#ifdef LINEAR_BENCH_BLAS
			d = I == BLAS ? ddot_(&n, x.data(), &inc, y.data(), &inc)
			              : dense_dot(n, x.data(), y.data());
#else
			d = dense_dot(n, x.data(), y.data());
#endif
			benchmark::DoNotOptimize(d);
		} else if (O == NORM) {
			double d;
#ifdef LINEAR_BENCH_BLAS
			d = I == BLAS ? dnrm2_(&n, x.data(), &inc) : dense_norm(n, x.data());
#else
			d = dense_norm(n, x.data());
#endif
			benchmark::DoNotOptimize(d);
		} else if (O == AXPY) {
#ifdef LINEAR_BENCH_BLAS
			if (I == BLAS)
				daxpy_(&n, &a, x.data(), &inc, y.data(), &inc);
			else
#endif
				dense_axpy(n, a, x.data(), y.data());
			a = -a; // y stays bounded
		} else {
#ifdef LINEAR_BENCH_BLAS
			if (I == BLAS)
				dscal_(&n, &a, x.data(), &inc);
			else
#endif
				dense_scale(n, a, x.data());
			a = 1 / a;
		}
		benchmark::ClobberMemory();
	}
	state.counters["per_entry"] =
		benchmark::Counter((double)n, benchmark::Counter::kIsIterationInvariantRate |
	                                              benchmark::Counter::kInvert);
}

// Weight vectors of Fashion-MNIST with a bias, of the Debian text set with
// a bias, and of a large text problem.
#define VECTOR_BENCHMARK(I, O)                                                                     \
	BENCHMARK_TEMPLATE(BM_vector, I, O)->Arg(785)->Arg(31270)->Arg(1000000)
VECTOR_BENCHMARK(LIBRARY, DOT);
VECTOR_BENCHMARK(LIBRARY, NORM);
VECTOR_BENCHMARK(LIBRARY, AXPY);
VECTOR_BENCHMARK(LIBRARY, SCALE);
#ifdef LINEAR_BENCH_BLAS
VECTOR_BENCHMARK(BLAS, DOT);
VECTOR_BENCHMARK(BLAS, NORM);
VECTOR_BENCHMARK(BLAS, AXPY);
VECTOR_BENCHMARK(BLAS, SCALE);
#endif

} // namespace

BENCHMARK_MAIN();
