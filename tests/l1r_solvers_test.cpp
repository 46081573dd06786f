// L1-regularized L2-loss SVC (type 5) and logistic regression (type 6):
// the returned weights are checked against the optimality conditions of
// their objective, computed here from the rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "model_shape.h"
#include "serial_task.h"
#include "solvers/l1r_loss.h"
#include "solvers/solvers.h"

namespace {

// Which label stands for +1 in a two-class sub-problem, and the costs.
struct task {
	int positive;
	double cost_pos, cost_neg;
};

bool penalized(int type, int j, int n) { return type != L1R_LR || j != n - 1; }

// The loss derivative along every weight and the objective at w.
struct evaluation {
	std::vector<double> G;
	double objective;
};

evaluation evaluate(const problem &prob, int type, const task &t, const std::vector<double> &w)
{
	evaluation e{std::vector<double>(prob.n, 0.0), 0};
	for (int i = 0; i < prob.l; i++) {
		const double s = prob.y[i] == t.positive ? 1 : -1;
		const double C = s > 0 ? t.cost_pos : t.cost_neg;
		const double m = s * row_dot(w, prob.x[i]);
		double loss, slope; // loss of the instance and its derivative in m
		if (type == L1R_L2LOSS_SVC) {
			const double b = std::max(0.0, 1 - m);
			loss = b * b;
			slope = -2 * b;
		} else {
			loss = log1p(exp(-m));
			slope = -1 / (1 + exp(m));
		}
		e.objective += C * loss;
		for (const feature_node *x = prob.x[i]; x->index != -1; x++)
			e.G[x->index - 1] += C * slope * s * x->value;
	}
	for (int j = 0; j < prob.n; j++)
		if (penalized(type, j, prob.n))
			e.objective += fabs(w[j]);
	return e;
}

// Zero weights have G in [-1, 1], others G = -sign(w_j), an unpenalized
// weight G = 0.
void expect_optimal(int type, const std::vector<double> &w, const std::vector<double> &G,
                    double tol)
{
	const int n = (int)w.size();
	for (int j = 0; j < n; j++) {
		SCOPED_TRACE("weight " + std::to_string(j) + " = " + std::to_string(w[j]));
		ASSERT_TRUE(std::isfinite(w[j]));
		if (!penalized(type, j, n))
			EXPECT_NEAR(G[j], 0, tol);
		else if (w[j] == 0)
			EXPECT_LE(fabs(G[j]), 1 + tol);
		else
			EXPECT_NEAR(G[j], w[j] > 0 ? -1 : 1, tol);
	}
}

std::vector<double> printed_numbers(const std::string &text, const std::string &key)
{
	std::vector<double> values;
	for (size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + 1))
		values.push_back(strtod(text.c_str() + p + key.size(), nullptr));
	return values;
}

// The sub-problem of column k of a trained model, with cost(label) the
// cost of a class.
template <class Cost> task task_of(const trained &t, int k, Cost cost)
{
	const model *m = t.m.get();
	if (m->nr_class == 2)
		return {m->label[0], cost(m->label[0]), cost(m->label[1])};
	return {m->label[k], cost(m->label[k]), m->param.C};
}

// Random rows in which feature 2 never occurs; the label shows in one
// feature per class, blurred by the others.
owned_problem random_problem(const std::vector<int> &classes, uint32_t seed, bool nonneg,
                             double bias, int l = 40, int n_features = 6)
{
	std::mt19937 gen(seed);
	std::uniform_real_distribution<double> unit(0, 1);
	std::vector<std::vector<double>> dense(l, std::vector<double>(n_features, 0));
	std::vector<int> labels(l);
	for (int i = 0; i < l; i++) {
		const int c = (int)(gen() % classes.size());
		labels[i] = classes[c];
		for (int j = 0; j < n_features; j++)
			if (j != 1 && unit(gen) < 0.6)
				dense[i][j] = nonneg ? 2 * unit(gen) : 2 * unit(gen) - 1;
		dense[i][c == 0 ? 0 : c + 1] += 1;
	}
	return owned_problem(dense, labels, bias);
}

TEST(L1rSolvers, MeetTheOptimalityConditionsAndPrintTheirObjective)
{
	const struct {
		int type;
		double bias;
		bool nonneg; // lets the logistic solver use its approximate test
		double C;
		std::vector<int> classes;
		int weighted_label; // 0: no class weighted
		double factor;
	} cases[] = {
		{L1R_L2LOSS_SVC, -1, false, 1, {1, -1}, 0, 1},
		{L1R_L2LOSS_SVC, 1, true, 0.5, {1, -1}, -1, 3},
		{L1R_L2LOSS_SVC, 1, false, 2, {1, 2, 3}, 2, 0.5},
		{L1R_LR, -1, true, 1, {1, -1}, 0, 1},
		{L1R_LR, -1, false, 2, {1, -1}, 1, 2},
		{L1R_LR, 1, true, 1, {1, 2, 3}, 3, 4},
		{L1R_LR, 1, false, 0.5, {1, 2, 3}, 0, 1},
	};
	uint32_t seed = 1;
	for (const auto &c : cases) {
		SCOPED_TRACE("solver " + std::to_string(c.type) + " bias " +
		             std::to_string(c.bias) + " classes " +
		             std::to_string(c.classes.size()) + " seed " + std::to_string(seed));
		const owned_problem data = random_problem(c.classes, seed++, c.nonneg, c.bias);
		int weight_label[] = {c.weighted_label};
		double weight[] = {c.factor};
		parameter param = make_param(c.type, c.C, 1e-8);
		param.nr_weight = c.weighted_label != 0;
		param.weight_label = weight_label;
		param.weight = weight;
		const trained t(data.prob, param);
		const auto cost = [&](int label) {
			return label == c.weighted_label ? c.C * c.factor : c.C;
		};

		const std::vector<double> objectives =
			printed_numbers(t.text, "Objective value = ");
		const std::vector<double> nonzeros =
			printed_numbers(t.text, "#nonzeros/#features = ");
		const int K = weight_columns(t.m.get());
		ASSERT_EQ(objectives.size(), (size_t)K);
		ASSERT_EQ(nonzeros.size(), (size_t)K);
		EXPECT_EQ(t.text.find("WARNING"), std::string::npos);
		for (int k = 0; k < K; k++) {
			const std::vector<double> w = t.column(k);
			const evaluation e = evaluate(data.prob, c.type, task_of(t, k, cost), w);
			expect_optimal(c.type, w, e.G, 1e-5);
			EXPECT_EQ(w[1], 0.0) << "the feature that never occurs";
			EXPECT_NEAR(objectives[k], e.objective, 1e-6);
			int nnz = 0;
			for (int j = 0; j < data.prob.n; j++)
				nnz += penalized(c.type, j, data.prob.n) && w[j] != 0;
			EXPECT_EQ(nonzeros[k], nnz);
		}
	}
}

TEST(L1rLogistic, OneNegativeValueGivesTheMirroredOptimum)
{
	// Feature 1 occurs in one instance only; negating that value turns the
	// approximate line-search test off and mirrors the optimal w_1.
	std::vector<std::vector<double>> dense = {
		{3, 0.5, 1, 0}, {0, 1, 0.5, 1}, {0, 0.2, 0, 2}, {0, 2, 1, 0.5},
		{0, 0, 1.5, 1}, {0, 1, 1, 1},   {0, 0.5, 2, 0}, {0, 1.5, 0, 0.3},
	};
	const std::vector<int> labels = {-1, 1, -1, 1, -1, 1, 1, -1};
	const owned_problem plain(dense, labels);
	dense[0][0] = -3;
	const owned_problem negated(dense, labels);
	const parameter param = make_param(L1R_LR, 1, 1e-8);
	const trained a(plain.prob, param), b(negated.prob, param);

	const std::vector<double> wa = a.column(0), wb = b.column(0);
	ASSERT_NE(wa[0], 0.0);
	EXPECT_NEAR(wb[0], -wa[0], 1e-6);
	for (int j = 1; j < 4; j++)
		EXPECT_NEAR(wb[j], wa[j], 1e-6) << "weight " << j;
	const task t{-1, 1, 1};
	expect_optimal(L1R_LR, wb, evaluate(negated.prob, L1R_LR, t, wb).G, 1e-6);
}

TEST(L1rLogistic, SingleColumnIsTheUnpenalizedLogOdds)
{
	// With one feature of value 1, F(w) = 3 cp log(1 + e^-w) + cn log(1 + e^w)
	// is least at e^w = 3 cp / cn.
	const owned_problem data({{1}, {1}, {1}, {1}}, {1, 1, -1, 1});
	const struct {
		double C, neg_factor;
	} cases[] = {{1, 1}, {0.5, 2}, {2, 0.25}};
	for (const auto &c : cases) {
		SCOPED_TRACE("C " + std::to_string(c.C) + " factor " +
		             std::to_string(c.neg_factor));
		int weight_label[] = {-1};
		double weight[] = {c.neg_factor};
		parameter param = make_param(L1R_LR, c.C, 1e-8);
		param.nr_weight = 1;
		param.weight_label = weight_label;
		param.weight = weight;
		const trained t(data.prob, param);

		const double cp = c.C, cn = c.C * c.neg_factor;
		const double w = log(3 * cp / cn);
		EXPECT_NEAR(t.m->w[0], w, 1e-8);
		char summary[128];
		snprintf(summary, sizeof summary,
		         "Objective value = %lf\n#nonzeros/#features = 0/1\n",
		         3 * cp * log1p(exp(-w)) + cn * log1p(exp(w)));
		const std::string tail = summary;
		ASSERT_GE(t.text.size(), tail.size());
		EXPECT_EQ(t.text.substr(t.text.size() - tail.size()), tail);
	}
}

TEST(L1rSolvers, WithoutFeaturesOnePassLeavesEverySlack)
{
	const owned_problem data({{}, {}, {}, {}, {}}, {1, 1, -1, -1, -1});
	const struct {
		int type;
		double objective; // 5 C for the slacks of 1, 5 C log 2 for scores of 0
	} cases[] = {{L1R_L2LOSS_SVC, 10}, {L1R_LR, 10 * log(2.0)}};
	for (const auto &c : cases) {
		const trained t(data.prob, make_param(c.type, 2, 0.1));
		char expected[128];
		snprintf(expected, sizeof expected,
		         "\noptimization finished, #iter = 1\nObjective value = %lf\n"
		         "#nonzeros/#features = 0/0\n",
		         c.objective);
		EXPECT_EQ(t.text, expected) << "solver " << c.type;
	}
}

TEST(L1rSolvers, StopAfterAThousandPassesWithAWarning)
{
	// A negative tolerance can never be met.
	const owned_problem data = random_problem({1, -1}, 7, true, 1, 12, 3);
	for (const int type : {L1R_L2LOSS_SVC, L1R_LR}) {
		column_problem cols(data.prob);
		std::vector<double> w(cols.prob().n);
		srand(1);
		const print_capture capture;
		serial_task task;
		if (type == L1R_L2LOSS_SVC)
			solve_l1r_l2_svc(&cols.prob(), cols.prob().y, w.data(), -1, 1, 1,
			                 task.context);
		else
			solve_l1r_lr(&cols.prob(), cols.prob().y, w.data(), -1, 1, 1, task.context);

		const std::string head = std::string(100, '.') +
		                         "\noptimization finished, #iter = 1000\n"
		                         "\nWARNING: reaching max number of iterations\n"
		                         "Objective value = ";
		EXPECT_EQ(print_capture::text().substr(0, head.size()), head) << "solver " << type;
	}
}

// One penalized weight with G = -3 and H = 1, whose line search accepts
// nothing: it records the trials, counted from the start of their search,
// and the rebuilds asked of it.
struct rejecting_loss : l1r_loss {
	std::vector<std::pair<int, double>> trials; // (trial, d)
	std::vector<double> rebuilt_from;
	int searches = 0;
	int next_trial = -1; // no search begun

	bool penalized(int) const override { return true; }
	l1r_derivatives derivatives(int) override { return {-3, 1}; }
	double newton_step(int, const l1r_derivatives &der, double w_j) const override
	{
		return soft_threshold_step(der.G, der.H, w_j);
	}
	void begin_line_search(int) override
	{
		searches++;
		next_trial = 0;
	}
	bool try_step(int, double d, double) override
	{
		trials.push_back({next_trial++, d});
		return false;
	}
	void rebuild(const double *w) override { rebuilt_from.push_back(w[0]); }
	double loss_value() const override { return 0; }
	const problem &columns() const override { return no_columns; }
	double curvature(int) const override { return 0; }
	problem no_columns{};
};

TEST(L1rPasses, FailedLineSearchTakesTheLastHalvedStepAndRebuilds)
{
	// The Newton step from w = 0 is 2; twenty halvings fail.  With tol = 1
	// the first pass meets its own violation and ends the run.
	rejecting_loss loss;
	double w = 5;
	const print_capture capture;
	serial_task task;
	l1r_coordinate_descent(loss, 1, 1, &w, 1, task.context);

	EXPECT_EQ(loss.searches, 1);
	ASSERT_EQ(loss.trials.size(), 20u);
	for (int k = 0; k < 20; k++)
		EXPECT_EQ(loss.trials[k], std::make_pair(k, ldexp(2, -k)));
	EXPECT_EQ(w, ldexp(2, -20));
	EXPECT_EQ(loss.rebuilt_from, std::vector<double>{ldexp(2, -20)});
	EXPECT_EQ(print_capture::text(), "#\noptimization finished, #iter = 1\n"
	                                 "Objective value = 0.000002\n#nonzeros/#features = 1/1\n");
}

TEST(L1rLogistic, BiasProblemStopsOnItsToleranceAtTheOptimum)
{
	// The bias weight is unpenalized: at its optimum G = 0, which must count
	// as no violation for the run to meet a tight tolerance.
	const owned_problem data = random_problem({1, -1}, 21, true, 1, 60, 5);
	const trained t(data.prob, make_param(L1R_LR, 1, 1e-7));

	EXPECT_EQ(t.text.find("WARNING"), std::string::npos) << t.text;
	const std::vector<double> iters = printed_numbers(t.text, "#iter = ");
	ASSERT_EQ(iters.size(), 1u);
	EXPECT_LT(iters[0], 1000);
	const std::vector<double> w = t.column(0);
	EXPECT_NE(w.back(), 0.0);
	const task sub{t.m->label[0], 1, 1};
	expect_optimal(L1R_LR, w, evaluate(data.prob, L1R_LR, sub, w).G, 1e-6);
}

TEST(L1rLogistic, LastColumnWithoutCurvatureTakesNoStep)
{
	std::vector<std::vector<double>> dense = {
		{1, 0.5, 0}, {0.2, 1, 0}, {2, 0, 0}, {0, 1.5, 0}, {1, 1, 0}, {0.5, 0.3, 0},
	};
	const std::vector<int> labels = {1, -1, 1, -1, 1, 1};
	const struct {
		const char *name;
		owned_problem data;
	} cases[] = {
		{"empty last feature", owned_problem(dense, labels)},
		{"bias column of zeros", owned_problem(dense, labels, 0)},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const trained t(c.data.prob, make_param(L1R_LR, 1, 1e-6));
		const std::vector<double> w = t.column(0);
		EXPECT_EQ(w.back(), 0.0);
		EXPECT_EQ(t.text.find("WARNING"), std::string::npos);
		expect_optimal(L1R_LR, w, evaluate(c.data.prob, L1R_LR, {1, 1, 1}, w).G, 1e-5);
	}
}

TEST(L1rLogistic, ProbabilitiesOfEveryRowSumToOne)
{
	const std::vector<std::vector<int>> class_sets = {{1, -1}, {4, 5, 6}};
	for (const std::vector<int> &classes : class_sets) {
		const owned_problem data = random_problem(classes, 3, false, 1);
		const trained t(data.prob, make_param(L1R_LR, 1, 0.01));
		std::vector<double> p(classes.size());
		for (int i = 0; i < data.prob.l; i++) {
			const int label = predict_probability(t.m.get(), data.prob.x[i], p.data());
			double sum = 0;
			size_t best = 0;
			for (size_t k = 0; k < p.size(); k++) {
				EXPECT_GT(p[k], 0);
				sum += p[k];
				if (p[k] > p[best])
					best = k;
			}
			EXPECT_NEAR(sum, 1, 1e-12) << "row " << i;
			EXPECT_EQ(label, t.m->label[best]) << "row " << i;
		}
	}
}

} // namespace

// Rows whose first two features differ by the factor 1.01 wherever they
// occur; the label shows in the first, blurred by two others.
owned_problem nearly_proportional_columns(uint32_t seed, double bias)
{
	std::mt19937 gen(seed);
	std::uniform_real_distribution<double> unit(0, 1);
	const int l = 300;
	std::vector<std::vector<double>> dense(l, std::vector<double>(4, 0));
	std::vector<int> labels(l);
	for (int i = 0; i < l; i++) {
		labels[i] = unit(gen) < 0.5 ? 1 : -1;
		if (unit(gen) < 0.7)
			dense[i][0] = 2 * unit(gen) + (labels[i] > 0 ? 0.5 : 0);
		dense[i][1] = 1.01 * dense[i][0];
		for (int j = 2; j < 4; j++)
			if (unit(gen) < 0.6)
				dense[i][j] = 2 * unit(gen) - 1;
	}
	return owned_problem(dense, labels, bias);
}

TEST(L1rSolvers, NearlyProportionalColumnsMeetATightTolerance)
{
	// The two columns form a valley along which the objective falls with
	// the small slope of their penalties' difference; coordinate descent
	// alone walks it at a constant pace and reaches the pass limit, here
	// some 0.5% above the optimum.
	const struct {
		int type;
		double bias;
	} cases[] = {{L1R_L2LOSS_SVC, 1}, {L1R_L2LOSS_SVC, -1}, {L1R_LR, 1}, {L1R_LR, -1}};
	for (const auto &c : cases) {
		SCOPED_TRACE("solver " + std::to_string(c.type) + " bias " +
		             std::to_string(c.bias));
		const owned_problem data = nearly_proportional_columns(5, c.bias);
		const trained t(data.prob, make_param(c.type, 1, 1e-6));
		EXPECT_EQ(t.text.find("WARNING"), std::string::npos) << t.text;
		const std::vector<double> w = t.column(0);
		const task sub{t.m->label[0], 1, 1};
		expect_optimal(c.type, w, evaluate(data.prob, c.type, sub, w).G, 1e-4);
	}
}
