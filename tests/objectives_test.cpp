// The primal objectives against their definitions and finite differences,
// and their Hessian-vector products against the same products in two
// passes over the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/thread_pool.h"
#include "fixtures.h"
#include "solvers/dense_vector.h"
#include "solvers/objective.h"
#include "two_pass_hessian.h"

namespace {

enum kind { LR, SVC };

const double cost_pos = 1.5, cost_neg = 0.7;

std::unique_ptr<function> make_objective(kind k, const problem &prob)
{
	if (k == LR)
		return std::make_unique<l2r_lr_fun>(&prob, cost_pos, cost_neg);
	return std::make_unique<l2r_l2_svc_fun>(&prob, cost_pos, cost_neg);
}

// Six instances of three features; the two costs differ so that a cost
// given to the wrong class shows.
owned_problem small_problem(double bias)
{
	return owned_problem({{1.0, 0.0, -0.5},
	                      {0.0, 2.0, 0.3},
	                      {-1.2, 0.4, 0.0},
	                      {0.5, -0.5, 1.0},
	                      {0.0, 0.0, 0.8},
	                      {2.0, 1.0, -1.0}},
	                     {+1, -1, +1, -1, +1, -1}, bias);
}

// The objective written out from its definition.  The logistic loss leaves
// the last variable out of the regularization, the L2-loss SVC does not.
double definition(kind k, const problem &prob, const std::vector<double> &w)
{
	const int regularized = k == LR ? prob.n - 1 : prob.n;
	double f = 0;
	for (int j = 0; j < regularized; j++)
		f += 0.5 * w[j] * w[j];
	for (int i = 0; i < prob.l; i++) {
		const double C = prob.y[i] == 1 ? cost_pos : cost_neg;
		const double y = prob.y[i] == 1 ? 1 : -1;
		const double margin = y * row_dot(w, prob.x[i]);
		if (k == LR)
			f += C * std::log(1 + std::exp(-margin));
		else if (margin < 1)
			f += C * (1 - margin) * (1 - margin);
	}
	return f;
}

std::vector<double> gradient(function &obj, const std::vector<double> &w)
{
	std::vector<double> g(w.size());
	obj.fun(w.data());
	obj.grad(w.data(), g.data());
	return g;
}

std::vector<double> shifted(std::vector<double> w, const std::vector<double> &dir, double t)
{
	for (size_t j = 0; j < w.size(); j++)
		w[j] += t * dir[j];
	return w;
}

// n draws of a normal distribution of deviation scale.
std::vector<double> normal_vector(int n, double scale, std::mt19937 &gen)
{
	std::normal_distribution<double> normal(0, scale);
	std::vector<double> v(n);
	for (double &e : v)
		e = normal(gen);
	return v;
}

struct objective_case {
	const char *name;
	kind k;
	double bias;
};

void PrintTo(const objective_case &c, std::ostream *os) { *os << c.name; }

const objective_case cases[] = {
	{"lr", LR, -1},
	{"lr_bias", LR, 1},
	{"svc", SVC, -1},
	{"svc_bias", SVC, 1},
};

class Objective : public testing::TestWithParam<objective_case> {
protected:
	Objective()
		: data(small_problem(GetParam().bias)), obj(make_objective(GetParam().k, data.prob))
	{}

	// A point whose margins all lie well away from 1, where the L2-loss
	// objective is twice differentiable.
	std::vector<double> point() const
	{
		std::vector<double> w = {0.3, -0.7, 0.5, 0.2};
		w.resize(data.prob.n);
		for (int i = 0; i < data.prob.l; i++)
			EXPECT_GT(std::fabs(data.y[i] * row_dot(w, data.prob.x[i]) - 1), 1e-2);
		return w;
	}

	owned_problem data;
	std::unique_ptr<function> obj;
};

TEST_P(Objective, ValueFollowsDefinition)
{
	const std::vector<double> zero(data.prob.n, 0.0);
	for (const auto &w : {zero, point()})
		EXPECT_NEAR(obj->fun(w.data()), definition(GetParam().k, data.prob, w), 1e-12);
}

TEST_P(Objective, GradientMatchesFiniteDifferences)
{
	const std::vector<double> w = point();
	const std::vector<double> g = gradient(*obj, w);
	const double h = 1e-6;
	for (int j = 0; j < data.prob.n; j++) {
		std::vector<double> e(data.prob.n, 0.0);
		e[j] = 1;
		const double fd =
			(obj->fun(shifted(w, e, h).data()) - obj->fun(shifted(w, e, -h).data())) /
			(2 * h);
		EXPECT_NEAR(g[j], fd, 1e-7) << "variable " << j;
	}
}

TEST_P(Objective, HvMatchesFiniteDifferencesOfGradient)
{
	const std::vector<double> w = point();
	const std::vector<double> s = {0.4, 1.0, -0.6, 0.9};
	std::vector<double> dir(s.begin(), s.begin() + data.prob.n);
	gradient(*obj, w);
	std::vector<double> Hs(data.prob.n);
	obj->Hv(dir.data(), Hs.data());

	const double h = 1e-5;
	const std::vector<double> g_plus = gradient(*obj, shifted(w, dir, h));
	const std::vector<double> g_minus = gradient(*obj, shifted(w, dir, -h));
	for (int j = 0; j < data.prob.n; j++)
		EXPECT_NEAR(Hs[j], (g_plus[j] - g_minus[j]) / (2 * h), 1e-7) << "variable " << j;
}

// Hv must use the curvature of the last grad, not of a later fun.
TEST_P(Objective, HvIgnoresFunAtAnotherPoint)
{
	const std::vector<double> w = point();
	const std::vector<double> dir(data.prob.n, 1.0);
	std::vector<double> before(data.prob.n), after(data.prob.n);
	gradient(*obj, w);
	obj->Hv(dir.data(), before.data());
	obj->fun(shifted(w, dir, 3.0).data());
	obj->Hv(dir.data(), after.data());
	EXPECT_EQ(before, after);
}

INSTANTIATE_TEST_SUITE_P(Objectives, Objective, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<objective_case> &c) {
				 return c.param.name;
			 });

struct product_case {
	const char *name;
	kind k;
	int l, n_features;
	double density, bias;
	uint32_t seed;
	int empty_every; // every this many rows, from the first, has no node; 0: none
};

void PrintTo(const product_case &c, std::ostream *os) { *os << c.name; }

class OnePassProduct : public testing::TestWithParam<product_case> {};

// Hv reads each row once, adding it into Hs alongside the next row's
// product with s.  Every entry of Hs still receives the same terms in the
// same order as in two passes over the rows, so the two agree to the bit:
// at random points, where the L2-loss SVC has both active and inactive
// rows, with rows of every length, empty ones and a single one among them.
TEST_P(OnePassProduct, IsTheTwoPassProductToTheBit)
{
	const product_case &c = GetParam();
	owned_problem data =
		owned_problem::random(c.l, c.n_features, {+1, -1}, c.seed, c.density, c.bias);
	for (int i = 0; c.empty_every > 0 && i < c.l; i += c.empty_every) {
		data.rows[i] = {{-1, 0}};
		data.x[i] = data.rows[i].data();
	}
	const problem &prob = data.prob;
	const std::unique_ptr<function> obj = make_objective(c.k, prob);
	const int solver_type = c.k == LR ? L2R_LR : L2R_L2LOSS_SVC;
	std::mt19937 gen(c.seed);
	for (int trial = 0; trial < 3; trial++) {
		const std::vector<double> w = normal_vector(prob.n, 0.5, gen);
		const std::vector<double> s = normal_vector(prob.n, 1, gen);
		std::vector<double> Hs(prob.n);
		gradient(*obj, w);
		const std::vector<hessian_row> rows =
			hessian_rows(solver_type, prob, w, cost_pos, cost_neg);
		if (c.k == SVC && c.l > 10) {
			EXPECT_GT(rows.size(), 0u);
			EXPECT_LT(rows.size(), (size_t)prob.l);
		}
		obj->Hv(s.data(), Hs.data());
		const std::vector<double> expected = two_pass_Hv(solver_type, prob, rows, s);
		for (int j = 0; j < prob.n; j++)
			ASSERT_EQ(Hs[j], expected[j]) << "entry " << j << " in trial " << trial;
	}
}

INSTANTIATE_TEST_SUITE_P(
	Objectives, OnePassProduct,
	testing::Values(product_case{"lr", LR, 200, 50, 0.1, -1, 1, 0},
                        product_case{"lr_bias", LR, 80, 10, 0.3, 1, 2, 0},
                        product_case{"lr_dense_rows", LR, 30, 100, 0.9, 1, 3, 0},
                        product_case{"lr_empty_rows", LR, 60, 20, 0.3, -1, 7, 3},
                        product_case{"lr_one_row", LR, 1, 20, 0.5, 1, 8, 0},
                        product_case{"svc", SVC, 200, 50, 0.1, -1, 4, 0},
                        product_case{"svc_bias", SVC, 80, 10, 0.3, 1, 5, 0},
                        product_case{"svc_dense_rows", SVC, 30, 100, 0.9, 0.5, 6, 0},
                        product_case{"svc_empty_rows", SVC, 60, 20, 0.3, -1, 9, 2},
                        product_case{"svc_one_row", SVC, 1, 20, 0.5, 1, 10, 0}),
	[](const testing::TestParamInfo<product_case> &c) { return c.param.name; });

// With one variable and no bias, the logistic objective is the loss alone;
// margins of +1000 and -1000 neither overflow nor lose the linear part.
TEST(LogisticObjective, ExtremeMarginsStayFinite)
{
	const owned_problem data({{1.0}, {1.0}}, {+1, -1});
	l2r_lr_fun obj(&data.prob, cost_pos, cost_neg);
	const double w = 1000;
	double g = 0, Hs = 0;
	const double s = 1;
	EXPECT_DOUBLE_EQ(obj.fun(&w), 1000 * cost_neg);
	obj.grad(&w, &g);
	EXPECT_DOUBLE_EQ(g, cost_neg);
	obj.Hv(&s, &Hs);
	EXPECT_EQ(Hs, 0.0);
}

// An instance with margin exactly 1 is not active: it adds nothing to f,
// the gradient or Hv, so with no other active instance g = w and Hs = s.
TEST(L2SvcObjective, MarginOfExactlyOneIsInactive)
{
	const owned_problem data({{1.0, 0.0}, {0.0, -2.0}, {3.0, 0.0}}, {+1, -1, +1});
	l2r_l2_svc_fun obj(&data.prob, cost_pos, cost_neg);
	const std::vector<double> w = {1.0, 0.5}; // margins 1, 1 and 3
	const std::vector<double> s = {0.25, -4.0};
	EXPECT_EQ(obj.fun(w.data()), 0.5 * (1.0 + 0.25));
	EXPECT_EQ(gradient(obj, w), w);
	std::vector<double> Hs(2);
	obj.Hv(s.data(), Hs.data());
	EXPECT_EQ(Hs, s);
}

// f(0) and |g(0)| of the objective at costs times ratio, its sums in three
// blocks.
objective_values values_at_zero(kind k, const problem &prob, double ratio)
{
	const std::vector<int> starts{0, prob.l / 3, prob.l};
	std::unique_ptr<function> obj;
	if (k == LR)
		obj = std::make_unique<l2r_lr_fun>(&prob, ratio * cost_pos, ratio * cost_neg,
		                                   starts);
	else
		obj = std::make_unique<l2r_l2_svc_fun>(&prob, ratio * cost_pos, ratio * cost_neg,
		                                       starts);
	const std::vector<double> w(prob.n, 0.0);
	std::vector<double> g(prob.n);
	const double f = obj->fun(w.data());
	obj->grad(w.data(), g.data());
	return {f, dense_norm(prob.n, g.data())};
}

// Whether origin_scales_exactly holds for prob at the costs times ratio.
bool scales_exactly(const problem &prob, double ratio)
{
	double low = INFINITY, high = 0;
	for (int i = 0; i < prob.l; i++)
		for (const feature_node *x = prob.x[i]; x->index != -1; x++) {
			low = std::min(low, std::fabs(x->value));
			high = std::max(high, std::fabs(x->value));
		}
	return origin_scales_exactly(prob.l, ratio * cost_neg, ratio * cost_pos, low, high);
}

// The values at 0 at costs scaled by a power of two are those at the
// costs, scaled, bit for bit, wherever origin_scales_exactly holds at both;
// for values so small that the scaled products leave the normal range it
// does not hold, and there some scaled value is off.
TEST(ObjectivesAtZero, ScaleWithTheCostsBitForBitWhereTheRangeAllows)
{
	const owned_problem normal = owned_problem::random(60, 8, {1, -1}, 5, 0.5, 1);
	owned_problem tiny = owned_problem::random(60, 8, {1, -1}, 5, 0.5, -1);
	for (std::vector<feature_node> &row : tiny.rows)
		for (feature_node &node : row)
			node.value *= 1e-300;
	const double ratios[] = {0x1p-30, 0x1p-6, 0.5, 2, 0x1p10};
	for (const kind k : {LR, SVC}) {
		SCOPED_TRACE(k == LR ? "logistic" : "L2-loss SVC");
		const objective_values base = values_at_zero(k, normal.prob, 1);
		for (const double ratio : ratios) {
			ASSERT_TRUE(scales_exactly(normal.prob, ratio));
			const objective_values scaled = values_at_zero(k, normal.prob, ratio);
			EXPECT_EQ(scaled.f, ratio * base.f) << "ratio " << ratio;
			EXPECT_EQ(scaled.gnorm, ratio * base.gnorm) << "ratio " << ratio;
		}
		EXPECT_FALSE(origin_scales_exactly(tiny.prob.l, 0x1p-30 * cost_neg, cost_pos,
		                                   1e-303, 2.6e-300));
		const objective_values tiny_base = values_at_zero(k, tiny.prob, 1);
		const objective_values tiny_scaled = values_at_zero(k, tiny.prob, 0x1p-30);
		EXPECT_NE(tiny_scaled.gnorm, 0x1p-30 * tiny_base.gnorm);
	}
	EXPECT_FALSE(origin_scales_exactly(10, NAN, 1, 1, 1));
	EXPECT_FALSE(origin_scales_exactly(10, 1, 1, 1, INFINITY));
}

// The smoothed hinge's band, the instances of margin in (1 - mu, 1), as
// the product streams it: its share of the data's non-zeros, and the
// share of its rows' entries that are filled.
struct band_shape {
	double share, filled;
};

band_shape band_of(const problem &prob, const std::vector<double> &w, double mu)
{
	int64_t all = 0, band = 0, rows = 0;
	for (int i = 0; i < prob.l; i++) {
		const int64_t length = row_length(prob.x[i]);
		all += length;
		const double m = prob.y[i] * row_dot(w, prob.x[i]);
		if (m < 1 && m > 1 - mu) {
			band += length;
			rows++;
		}
	}
	return {(double)band / (double)all, (double)band / (double)(rows * prob.n)};
}

struct hinge_case {
	const char *name;
	double density;
	bool dense_band; // whether the band's rows are mostly filled
};

void PrintTo(const hinge_case &c, std::ostream *os) { *os << c.name; }

class SmoothedHinge : public testing::TestWithParam<hinge_case> {};

// On three blocks, with the band's rows copied, stored dense where they
// are mostly filled and as nodes where not: the gradient and the products
// against finite differences (the objective is quadratic between kinks)
// and on pools of several sizes, and the exact line search's minimum,
// whose value after line_step, from the line's own products, is the value
// a fresh evaluation gives there.
TEST_P(SmoothedHinge, GradientProductsAndLineSearchMatchTheirDefinitions)
{
	const hinge_case &c = GetParam();
	const owned_problem data = owned_problem::random(600, 40, {1, -1}, 21, c.density, 1);
	const problem &prob = data.prob;
	const double mu = 0.2;
	const std::vector<int> starts{0, 200, 400, 600};
	const auto make = [&](thread_pool *pool = nullptr) {
		return l2r_smoothed_hinge_fun(&prob, cost_pos, cost_neg, mu, starts, pool, nullptr);
	};
	l2r_smoothed_hinge_fun obj = make();
	std::mt19937 gen(4);
	for (int trial = 0; trial < 3; trial++) {
		const std::vector<double> w = normal_vector(prob.n, 0.2, gen);
		const std::vector<double> s = normal_vector(prob.n, 1, gen);
		std::vector<double> Hs(prob.n);
		const band_shape shape = band_of(prob, w, mu);
		ASSERT_GT(shape.share, 0);
		ASSERT_LE(shape.share, 1.0 / 8);
		ASSERT_EQ(shape.filled >= 0.25, c.dense_band) << shape.filled;

		const std::vector<double> g = gradient(obj, w);
		obj.Hv(s.data(), Hs.data());
		const double h = 1e-6;
		const double slope =
			(obj.fun(shifted(w, s, h).data()) - obj.fun(shifted(w, s, -h).data())) /
			(2 * h);
		EXPECT_NEAR(dense_dot(prob.n, g.data(), s.data()), slope, 1e-6 * std::fabs(slope));
		const std::vector<double> g_plus = gradient(obj, shifted(w, s, h));
		const std::vector<double> g_minus = gradient(obj, shifted(w, s, -h));
		for (int j = 0; j < prob.n; j++)
			EXPECT_NEAR(Hs[j], (g_plus[j] - g_minus[j]) / (2 * h),
			            1e-5 * (1 + fabs(Hs[j])))
				<< "variable " << j << " in trial " << trial;

		// The band's pieces are fixed by the data: on a pool of any size
		// the gradient and the product have the same bits.
		for (const int threads : {2, 3, 8, 15}) {
			thread_pool pool(threads);
			l2r_smoothed_hinge_fun on_pool = make(&pool);
			EXPECT_EQ(gradient(on_pool, w), g) << threads << " threads";
			std::vector<double> Hs_pool(prob.n);
			on_pool.Hv(s.data(), Hs_pool.data());
			EXPECT_EQ(Hs_pool, Hs) << threads << " threads";
		}

		// The line search starts from a fun at w, after those above at
		// other points.
		const std::vector<double> down = shifted(std::vector<double>(prob.n, 0.0), g, -1);
		ASSERT_EQ(gradient(obj, w), g);
		const double t = obj.line_minimum(w.data(), down.data());
		ASSERT_GT(t, 0);
		const std::vector<double> at = shifted(w, down, t);
		obj.line_step(t);
		const double along = obj.fun(at.data());
		l2r_smoothed_hinge_fun fresh = make();
		const double value = fresh.fun(at.data());
		EXPECT_NEAR(along, value, 1e-12 * value);
		for (const double off : {-1e-3, 1e-3})
			EXPECT_LE(value, fresh.fun(shifted(w, down, t * (1 + off)).data()));
	}
}

INSTANTIATE_TEST_SUITE_P(Objectives, SmoothedHinge,
                         testing::Values(hinge_case{"dense_band", 0.8, true},
                                         hinge_case{"sparse_band", 0.12, false}),
                         [](const testing::TestParamInfo<hinge_case> &c) { return c.param.name; });

} // namespace
