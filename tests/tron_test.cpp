// The trust-region optimizer on small hand-written objectives whose every
// call it can watch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "solvers/tron.h"

namespace {

// f(w) = sum_j (0.5 a_j w_j^2 - b_j w_j).  It records the points of fun,
// checks that grad directly follows fun at the same point, counts the
// Hessian products, and can spoil the value of one fun call to force a
// rejected trial.
class quadratic : public function {
public:
	quadratic(std::vector<double> a_, std::vector<double> b_, int spoiled_call = 0)
		: a(std::move(a_)), b(std::move(b_)), spoiled(spoiled_call)
	{}

	double fun(const double *w) override
	{
		points.emplace_back(w, w + a.size());
		fresh = true;
		double f = 0;
		for (size_t j = 0; j < a.size(); j++)
			f += 0.5 * a[j] * w[j] * w[j] - b[j] * w[j];
		return (int)points.size() == spoiled ? f + 1e3 : f;
	}

	void grad(const double *w, double *g) override
	{
		EXPECT_TRUE(fresh && std::equal(w, w + a.size(), points.back().begin()))
			<< "grad without fun at the same point";
		fresh = false;
		grad_calls++;
		for (size_t j = 0; j < a.size(); j++)
			g[j] = a[j] * w[j] - b[j];
	}

	void Hv(const double *s, double *Hs) override
	{
		hv_calls++;
		for (size_t j = 0; j < a.size(); j++)
			Hs[j] = a[j] * s[j];
	}

	int get_nr_variable(void) override { return (int)a.size(); }

	double gradient_norm(const double *w) const
	{
		double sq = 0;
		for (size_t j = 0; j < a.size(); j++)
			sq += (a[j] * w[j] - b[j]) * (a[j] * w[j] - b[j]);
		return std::sqrt(sq);
	}

	std::vector<double> a, b;
	int spoiled;
	std::vector<std::vector<double>> points;
	bool fresh = false;
	int grad_calls = 0;
	int hv_calls = 0;
};

struct progress_line {
	int iter;
	double act, pre, delta, f, gnorm;
	int cg;
};

std::vector<progress_line> progress_lines(const std::string &text)
{
	std::vector<progress_line> lines;
	size_t pos = 0;
	while ((pos = text.find("iter ", pos)) != std::string::npos) {
		progress_line p{};
		EXPECT_EQ(sscanf(text.c_str() + pos,
		                 "iter %d act %le pre %le delta %le f %le |g| %le CG %d", &p.iter,
		                 &p.act, &p.pre, &p.delta, &p.f, &p.gnorm, &p.cg),
		          7);
		lines.push_back(p);
		pos++;
	}
	return lines;
}

double norm(const std::vector<double> &v)
{
	double sq = 0;
	for (const double x : v)
		sq += x * x;
	return std::sqrt(sq);
}

std::string run(quadratic &q, std::vector<double> &w, double eps, int max_iter,
                const double *w0 = nullptr, const objective_values *origin = nullptr,
                objective_values *origin_end = nullptr)
{
	const print_capture capture;
	report out(&print_capture::append);
	TRON optimizer(&q, eps, max_iter, out);
	optimizer.tron(w.data(), w0, origin, origin_end);
	return print_capture::text();
}

struct quiet_case {
	const char *name;
	std::vector<double> b;
	double eps;
};

void PrintTo(const quiet_case &c, std::ostream *os) { *os << c.name; }

class QuietStart : public testing::TestWithParam<quiet_case> {};

// Whatever w held on entry, a start that already meets the stopping rule
// returns w = 0 without a trial and without a word.
TEST_P(QuietStart, ReturnsZeroSilently)
{
	quadratic q({1.0, 2.0}, GetParam().b);
	std::vector<double> w = {5.0, -3.0};
	EXPECT_EQ(run(q, w, GetParam().eps, 1000), "");
	EXPECT_EQ(w, std::vector<double>(2, 0.0));
	EXPECT_EQ(q.points.size(), 1u);
	EXPECT_EQ(q.hv_calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Tron, QuietStart,
                         testing::Values(quiet_case{"zero_gradient", {0.0, 0.0}, 0.1},
                                         quiet_case{"eps_one", {1.0, 1.0}, 1.0}),
                         [](const testing::TestParamInfo<quiet_case> &c) { return c.param.name; });

// The run meets the stopping rule, and every CG step it reports is one
// Hessian product.
void expect_convergence(quadratic &q, double eps)
{
	std::vector<double> w(q.a.size());
	const std::vector<progress_line> lines = progress_lines(run(q, w, eps, 1000));
	EXPECT_LE(q.gradient_norm(w.data()), eps * norm(q.b));
	ASSERT_FALSE(lines.empty());
	int cg_total = 0;
	for (const progress_line &p : lines)
		cg_total += p.cg;
	EXPECT_EQ(cg_total, q.hv_calls);
}

TEST(Tron, ConvergesToStoppingRule)
{
	quadratic q({1.0, 3.0, 10.0}, {1.0, -2.0, 0.5});
	expect_convergence(q, 1e-6);
}

// The first trial is spoiled: its line is printed, the next trial is again
// iteration 1 and still counts as the single allowed iteration.  Both lines
// report f and |g| of the start.
TEST(Tron, RejectedTrialKeepsIterationNumber)
{
	quadratic q({1.0, 2.0}, {1.0, 1.0}, 2);
	std::vector<double> w(2);
	const std::vector<progress_line> lines = progress_lines(run(q, w, 1e-9, 1));
	ASSERT_EQ(lines.size(), 2u);
	for (const progress_line &p : lines) {
		EXPECT_EQ(p.iter, 1);
		EXPECT_EQ(p.f, 0.0);
		EXPECT_NEAR(p.gnorm, std::sqrt(2.0), 1e-3);
	}
	EXPECT_LT(lines[0].act, 0);
	EXPECT_GT(lines[1].act, 0);
	EXPECT_EQ(q.grad_calls, 2);
	EXPECT_EQ(w, q.points.back());
	// The rejection at least halves the radius, and the next trial stays
	// inside it (to the four digits printed).
	EXPECT_LE(lines[0].delta, 0.5 * norm(q.points[1]) * (1 + 1e-3));
	EXPECT_LE(norm(q.points[2]), lines[0].delta * (1 + 1e-3));
}

// The Newton step of a stiff quadratic lies well inside the first radius
// |g(0)|.  The radius is first clipped to the step length; the model is
// exact, so the update keeps it there instead of going back to |g(0)|.
TEST(Tron, FirstRadiusIsClippedToStep)
{
	quadratic q({10.0, 20.0}, {1.0, 1.0});
	std::vector<double> w(2);
	const std::vector<progress_line> lines = progress_lines(run(q, w, 1e-6, 1000));
	ASSERT_EQ(lines.size(), 1u);
	ASSERT_EQ(q.points.size(), 2u);
	EXPECT_NEAR(lines[0].delta, norm(q.points[1]), 1e-3 * norm(q.points[1]));
	EXPECT_LT(norm(q.points[1]), 0.5 * norm(q.b));
}

// The first trial point of a run whose first CG solve must stop on the
// trust region's boundary; zeros when there is none.
std::vector<double> first_trial_on_boundary(quadratic &q)
{
	std::vector<double> w(q.a.size());
	const std::string text = run(q, w, 1e-9, 1);
	EXPECT_EQ(text.rfind("cg reaches trust region boundary\niter  1 act ", 0), 0u) << text;
	EXPECT_GE(q.points.size(), 2u);
	return q.points.size() >= 2 ? q.points[1] : w;
}

// With curvature 0.01 the Newton step is a hundred times the first radius
// |g(0)|: CG stops on the boundary, and the trial point lies at that radius.
TEST(Tron, BoundaryStepHasNormDelta)
{
	quadratic q({0.01, 0.02}, {1.0, 1.0});
	EXPECT_NEAR(norm(first_trial_on_boundary(q)), norm(q.b), 1e-12);
}

// The quadratic offering its Hessian's diagonal, a, to precondition CG
// with M = 0.97 I + 0.03 diag(a).
class preconditioned : public quadratic {
public:
	using quadratic::quadratic;

	const double *hessian_diagonal(void) override { return a.data(); }

	double metric_norm(const std::vector<double> &s) const
	{
		double sq = 0;
		for (size_t j = 0; j < a.size(); j++)
			sq += (0.97 + 0.03 * a[j]) * s[j] * s[j];
		return std::sqrt(sq);
	}
};

// Curvatures over six orders of magnitude, preconditioned.
TEST(Tron, PreconditionedCgConvergesToStoppingRule)
{
	preconditioned q({1e-2, 1.0, 30.0, 1e4}, {1.0, -2.0, 0.5, 3.0});
	expect_convergence(q, 1e-8);
}

// With a preconditioner the trust region is the ball of the M-norm: CG
// stops on its boundary, so the first trial lies at M-norm |g(0)|, and
// not at Euclidean norm |g(0)|.
TEST(Tron, PreconditionedBoundaryStepHasMNormDelta)
{
	preconditioned q({0.01, 50.0}, {1.0, 1.0});
	const std::vector<double> s = first_trial_on_boundary(q);
	EXPECT_NEAR(q.metric_norm(s), norm(q.b), 1e-12);
	EXPECT_GT(std::fabs(norm(s) - norm(q.b)), 1e-3);
}

// A quadratic whose every trial point after the start has the value
// `trial_value`.
class spoiled_trials : public quadratic {
public:
	spoiled_trials(double trial_value) : quadratic({1.0, 2.0}, {1.0, 1.0}), value(trial_value)
	{}

	double fun(const double *w) override
	{
		const double f = quadratic::fun(w);
		return points.size() == 1 ? f : value;
	}

	double value;
};

// Trials that can never be accepted end the run with a warning instead of
// shrinking the radius forever: a value that is not a number at once, an
// overshoot or a worse value after the bounded number of rejections.  No
// trial is accepted, so w stays at the start.
TEST(Tron, TrialsThatAreNeverAcceptedEndTheRun)
{
	const struct {
		double value;
		const char *warning;
		size_t trials;
	} cases[] = {
		{NAN, "warning: f, its gradient, the step or the trust region is not finite\n", 1},
		{INFINITY, "warning: too many rejected steps in a row\n", 100},
		{1e3, "warning: too many rejected steps in a row\n", 100},
	};
	for (const auto &c : cases) {
		spoiled_trials q(c.value);
		std::vector<double> w(2, 1.0);
		const std::string text = run(q, w, 1e-9, 1000);
		const std::string warning = c.warning;
		ASSERT_GE(text.size(), warning.size());
		EXPECT_EQ(text.substr(text.size() - warning.size()), warning) << c.value;
		EXPECT_EQ(progress_lines(text).size(), c.trials) << c.value;
		EXPECT_EQ(q.points.size(), c.trials + 1) << c.value;
		EXPECT_EQ(w, std::vector<double>(2, 0.0)) << c.value;
	}
}

// A start whose value or gradient is not finite allows no step at all.
TEST(Tron, StartThatIsNotFiniteReturnsZeroWithAWarning)
{
	for (const double b : {NAN, INFINITY}) {
		quadratic q({1.0, 2.0}, {b, 1.0});
		std::vector<double> w = {5.0, -3.0};
		EXPECT_EQ(run(q, w, 0.1, 1000),
		          "warning: f or its gradient is not finite at w = 0\n");
		EXPECT_EQ(w, std::vector<double>(2, 0.0));
		EXPECT_EQ(q.hv_calls, 0);
	}
}

// A warm start handed f(0) and |g(0)| runs as one that evaluates them,
// less that one evaluation: the same trials, text and end.  The given
// |g(0)| is the scale of the stopping rule (ten times it can stop at the
// start), both hand back the values at 0 they used, and a cold start
// evaluates at 0 whatever it is handed, since it starts there.
TEST(Tron, GivenValuesAtZeroSpareOnlyTheirEvaluation)
{
	const std::vector<double> a = {1.0, 4.0, 0.5}, b = {1.0, -2.0, 3.0};
	const std::vector<double> w0 = {0.5, 0.1, 2.0};
	quadratic fresh(a, b);
	std::vector<double> w_fresh(3);
	objective_values at_zero{NAN, NAN};
	const std::string text = run(fresh, w_fresh, 1e-6, 1000, w0.data(), nullptr, &at_zero);
	EXPECT_EQ(at_zero.f, 0);
	EXPECT_EQ(at_zero.gnorm, norm(b));

	quadratic carried(a, b);
	std::vector<double> w_carried(3);
	objective_values used{NAN, NAN};
	EXPECT_EQ(run(carried, w_carried, 1e-6, 1000, w0.data(), &at_zero, &used), text);
	EXPECT_EQ(w_carried, w_fresh);
	EXPECT_EQ(carried.points.front(), w0);
	EXPECT_EQ(carried.points.size() + 1, fresh.points.size());
	EXPECT_EQ(carried.grad_calls + 1, fresh.grad_calls);
	EXPECT_EQ(used.f, at_zero.f);
	EXPECT_EQ(used.gnorm, at_zero.gnorm);

	// A tolerance that the start meets against ten times |g(0)| only.
	const double eps = 0.2 * fresh.gradient_norm(w0.data()) / at_zero.gnorm;
	const objective_values ten_times{at_zero.f, 10 * at_zero.gnorm};
	quadratic tight(a, b), loose(a, b);
	std::vector<double> w_tight(3), w_loose(3);
	run(tight, w_tight, eps, 1000, w0.data(), &at_zero);
	EXPECT_GT(tight.points.size(), 1u);
	run(loose, w_loose, eps, 1000, w0.data(), &ten_times);
	EXPECT_EQ(loose.points.size(), 1u);
	EXPECT_EQ(w_loose, w0);

	quadratic cold(a, b), handed(a, b);
	std::vector<double> w_cold(3), w_handed(3);
	const std::string cold_text = run(cold, w_cold, 1e-6, 1000);
	EXPECT_EQ(run(handed, w_handed, 1e-6, 1000, nullptr, &ten_times, &used), cold_text);
	EXPECT_EQ(w_handed, w_cold);
	EXPECT_EQ(handed.points.size(), cold.points.size());
	EXPECT_EQ(used.gnorm, at_zero.gnorm);
}

} // namespace
