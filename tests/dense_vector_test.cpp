// The optimizer's dense vector operations: the norm against a long-double
// reference, across the range where plain squares overflow or underflow,
// and the fixed order of every sum.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "solvers/dense_vector.h"

namespace {

// sqrt(sum x_i^2) in long double, whose exponent range holds the square of
// every double and whose 64-bit significand leaves the sum's own rounding
// far below one ulp of a double.
double long_double_norm(const std::vector<double> &x)
{
	long double sq = 0;
	for (const double v : x)
		sq += (long double)v * v;
	return (double)std::sqrt(sq);
}

// The number of doubles from a to b (both finite, of one sign).
int64_t ulps(double a, double b)
{
	int64_t k = 0;
	while (a != b && k < 1000) {
		a = std::nextafter(a, b);
		k++;
	}
	return k;
}

bool long_double_is_wider() { return std::numeric_limits<long double>::digits > DBL_MANT_DIG; }

struct norm_case {
	const char *name;
	std::vector<double> x;
};

void PrintTo(const norm_case &c, std::ostream *os) { *os << c.name; }

class DenseNorm : public testing::TestWithParam<norm_case> {};

// Where plain squares overflow (entries near 1e300), underflow (near
// 1e-300, subnormal entries) or both kinds meet in one vector, the norm
// is within one ulp of the long-double reference: never inf, never 0.
TEST_P(DenseNorm, MatchesLongDoubleReference)
{
	if (!long_double_is_wider())
		GTEST_SKIP() << "long double is no wider than double here";
	const std::vector<double> &x = GetParam().x;
	const double expected = long_double_norm(x);
	const double got = dense_norm((int)x.size(), x.data());
	ASSERT_TRUE(std::isfinite(got)) << got;
	EXPECT_LE(ulps(got, expected), 1) << got << " against " << expected;
}

const double tiny = 1e-300, huge = 1e300, subnormal = std::numeric_limits<double>::denorm_min();

INSTANTIATE_TEST_SUITE_P(
	DenseVector, DenseNorm,
	testing::Values(norm_case{"mid_range", {3.0, -4.0, 12.0}},
                        norm_case{"huge", {3 * huge, -4 * huge}},
                        norm_case{"largest", {DBL_MAX / 2, -DBL_MAX / 4}},
                        norm_case{"tiny", {3 * tiny, 4 * tiny, -tiny}},
                        norm_case{"subnormal",
                                  {subnormal, -subnormal, 3 * subnormal, 1000 * subnormal}},
                        norm_case{"huge_then_tiny", {tiny, huge, tiny, 2 * huge}},
                        norm_case{"mid_and_huge", {1.0, huge, -2.0}},
                        norm_case{"mid_and_tiny", {tiny, 3.0, 4.0}},
                        // Just below the range squared as it is, where both
                        // the small and the middle sums count.
                        norm_case{"small_and_mid_alike", {1e-154, 2e-154, 3e-155, 5e-155}},
                        norm_case{"boundaries", {0x1p-511, 0x1p486, 0x1p-512, 0x1p487}}),
	[](const testing::TestParamInfo<norm_case> &c) { return c.param.name; });

// Random vectors of up to 16 entries, each with its own magnitude drawn
// across nearly the whole range of doubles, are within two ulps of the
// reference; the sum's rounding grows with the length.
TEST(DenseVector, NormOfRandomVectorsIsWithinTwoUlps)
{
	if (!long_double_is_wider())
		GTEST_SKIP() << "long double is no wider than double here";
	std::mt19937_64 gen(3);
	std::uniform_real_distribution<double> unit(-1, 1);
	const int exponent_ranges[][2] = {
		{0, 1}, {-100, 100}, {-1070, 1020}, {600, 1020}, {-1070, -600}};
	for (const auto &range : exponent_ranges) {
		std::uniform_int_distribution<int> exponent(range[0], range[1]);
		for (int trial = 0; trial < 2000; trial++) {
			std::vector<double> x(1 + trial % 16);
			for (double &v : x)
				v = std::ldexp(unit(gen), exponent(gen));
			const double expected = long_double_norm(x);
			const double got = dense_norm((int)x.size(), x.data());
			ASSERT_LE(ulps(got, expected), 2) << "exponents from " << range[0] << " to "
							  << range[1] << ", length " << x.size();
		}
	}
}

// The norm is exact where it can be, and not finite where an entry is not.
TEST(DenseVector, NormOfSpecialValues)
{
	const double inf = INFINITY;
	const struct {
		std::vector<double> x;
		double expected;
	} cases[] = {
		{{}, 0.0},
		{{0.0, -0.0}, 0.0},
		{{3.0, 4.0}, 5.0},
		{{-subnormal}, subnormal},
		{{subnormal, subnormal, subnormal, subnormal}, 2 * subnormal},
		{{0x1p-600, 0x1p-600, 0x1p-600, 0x1p-600}, 0x1p-599},
		{{0x1p600, 0x1p600, 0x1p600, 0x1p600}, 0x1p601},
		{{DBL_MAX, DBL_MAX}, inf}, // the norm itself overflows
		{{1.0, -inf}, inf},
		{{tiny, inf}, inf},
	};
	for (const auto &c : cases)
		EXPECT_EQ(dense_norm((int)c.x.size(), c.x.data()), c.expected) << c.x.size();
	const std::vector<std::vector<double>> not_a_number = {
		{NAN},       {1.0, NAN},       {huge, NAN}, {NAN, huge},
		{tiny, NAN}, {NAN, tiny, 1.0}, {inf, NAN},
	};
	for (const auto &x : not_a_number)
		EXPECT_TRUE(std::isnan(dense_norm((int)x.size(), x.data()))) << x.size();
}

// Every sum runs in index order, one term after the other: 1e16 + 1
// rounds back to 1e16, so in that order these terms sum to 1, where a
// pairwise sum gives 0 and two interleaved sums give 2.  The same holds
// for the squares in the middle range of the norm: the sum of squares
// taken in index order, square-rooted, is the norm to the bit.
TEST(DenseVector, SumsRunInIndexOrder)
{
	const std::vector<double> x = {1e16, 1.0, -1e16, 1.0}, ones(4, 1.0);
	EXPECT_EQ(dense_dot(4, x.data(), ones.data()), 1.0);
	EXPECT_EQ(dense_dot(4, ones.data(), x.data()), 1.0);

	std::mt19937_64 gen(5);
	std::uniform_real_distribution<double> unit(-1, 1);
	for (const int n : {5, 100, 5000}) {
		std::vector<double> v(n);
		for (double &e : v)
			e = std::ldexp(unit(gen), (int)(gen() % 61) - 30);
		double sq = 0;
		for (const double e : v)
			sq += e * e;
		EXPECT_EQ(dense_norm(n, v.data()), std::sqrt(sq)) << n;
	}
}

TEST(DenseVector, AxpyAndScale)
{
	std::vector<double> y = {1.0, -2.0, 0.5};
	const std::vector<double> x = {4.0, 0.25, -1.0};
	dense_axpy(3, -0.5, x.data(), y.data());
	EXPECT_EQ(y, (std::vector<double>{-1.0, -2.125, 1.0}));
	dense_scale(3, 4.0, y.data());
	EXPECT_EQ(y, (std::vector<double>{-4.0, -8.5, 4.0}));
	dense_scale(0, 0.0, y.data()); // no entries, nothing touched
	EXPECT_EQ(y, (std::vector<double>{-4.0, -8.5, 4.0}));
}

} // namespace
