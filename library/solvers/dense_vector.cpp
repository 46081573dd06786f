// |x| by three sums of squares, as the reference BLAS computes dnrm2
// (Blue's algorithm).  A value in [t_small, t_big] is squared as it is: its
// square is a normal number, and 2^50 such squares still sum below the
// overflow threshold.  Larger values are scaled down by s_big and smaller
// ones up by s_small before squaring; the scales are powers of two, so
// scaling itself rounds nothing.  The three sums are combined at the end,
// the small one only when no large value was seen (it cannot matter then).
#include "solvers/dense_vector.h"

#include <cmath>

namespace {

const double t_small = 0x1p-511; // 2^ceil((emin - 1) / 2), emin = -1021
const double t_big = 0x1p486;    // 2^floor((emax - p + 1) / 2), emax = 1024, p = 53
const double s_small = 0x1p537;  // 2^-floor((emin - p) / 2)
const double s_big = 0x1p-538;   // 2^-ceil((emax + p - 1) / 2)

} // namespace

double dense_norm(int n, const double *x)
{
	double small = 0, mid = 0, big = 0; // the three sums of (scaled) squares
	bool seen_big = false;
	for (int i = 0; i < n; i++) {
		const double a = std::fabs(x[i]);
		if (a > t_big) {
			big += (a * s_big) * (a * s_big);
			seen_big = true;
		} else if (a < t_small) {
			if (!seen_big)
				small += (a * s_small) * (a * s_small);
		} else {
			mid += a * a; // also where a is NaN
		}
	}
	const bool mid_counts = mid > 0 || std::isnan(mid);
	if (big > 0) {
		if (mid_counts)
			big += (mid * s_big) * s_big;
		return std::sqrt(big) / s_big;
	}
	if (small > 0) {
		if (!mid_counts)
			return std::sqrt(small) / s_small;
		// Both norms are representable; the larger carries the sum.  A NaN
		// in mid lands in hi and propagates.
		const double norm_mid = std::sqrt(mid);
		const double norm_small = std::sqrt(small) / s_small;
		const double lo = norm_small > norm_mid ? norm_mid : norm_small;
		const double hi = norm_small > norm_mid ? norm_small : norm_mid;
		return std::sqrt(hi * hi * (1 + (lo / hi) * (lo / hi)));
	}
	return std::sqrt(mid);
}
