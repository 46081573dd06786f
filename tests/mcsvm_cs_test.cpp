// The Crammer-Singer solver: optimality through the duality gap, the
// progress text of its stopping and shrinking rules, and its edge cases.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixtures.h"
#include "model_ptr.h"
#include "primal_objectives.h"
#include "serial_task.h"
#include "solvers/solvers.h"

namespace {

// The printed value is the dual objective f(alpha) being minimised; the
// primal optimum is -f at the optimum, so P(w) + f(alpha) >= 0 is the gap.
double printed_objective(const std::string &text)
{
	const std::string key = "Objective value = ";
	const size_t at = text.find(key);
	EXPECT_NE(at, std::string::npos) << text;
	return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + key.size(), nullptr);
}

std::vector<double> weights_of(const model &m, int n)
{
	return std::vector<double>(m.w, m.w + (size_t)n * m.nr_class);
}

// Since every instance's alpha sum to 0, so do the class columns of w.
void expect_columns_sum_to_zero(const model &m, int n)
{
	for (int j = 0; j < n; j++) {
		double s = 0;
		for (int k = 0; k < m.nr_class; k++)
			s += m.w[(size_t)j * m.nr_class + k];
		EXPECT_NEAR(s, 0, 1e-9) << "row " << j;
	}
}

struct trained {
	model_ptr m;
	std::string text;
};

trained train_cs(const problem &prob, const parameter &param)
{
	EXPECT_EQ(check_parameter(&prob, &param), nullptr);
	print_capture capture;
	trained t{model_ptr(train(&prob, &param)), {}};
	t.text = print_capture::text();
	return t;
}

// Per-class costs in model order, from C and the class weights.
std::vector<double> model_costs(const model &m, const parameter &param)
{
	std::vector<double> cost(m.nr_class, param.C);
	for (int i = 0; i < param.nr_weight; i++)
		for (int k = 0; k < m.nr_class; k++)
			if (m.label[k] == param.weight_label[i])
				cost[k] *= param.weight[i];
	return cost;
}

// The gap is at most eps * sum_i C_{y_i}: at the final pass every
// instance's violation is below eps and its alpha^{y_i} is at most C_{y_i}.
double gap_bound(const model &m, const problem &prob, const parameter &param)
{
	const std::vector<double> cost = model_costs(m, param);
	double total = 0;
	for (int i = 0; i < prob.l; i++)
		for (int k = 0; k < m.nr_class; k++)
			if (m.label[k] == prob.y[i])
				total += cost[k];
	return param.eps * total;
}

const double print_precision = 1e-6; // "%lf" keeps six decimals

std::vector<std::vector<double>> random_rows(std::mt19937 &gen, const std::vector<int> &labels,
                                             const std::vector<int> &classes, int n_features)
{
	std::normal_distribution<double> noise(0, 1);
	std::vector<std::vector<double>> rows(labels.size(), std::vector<double>(n_features));
	for (size_t i = 0; i < labels.size(); i++) {
		for (double &v : rows[i])
			v = noise(gen);
		const size_t c =
			std::find(classes.begin(), classes.end(), labels[i]) - classes.begin();
		rows[i][c % n_features] += 2;
	}
	return rows;
}

struct gap_case {
	const char *name;
	std::vector<int> classes;
	int l, n_features;
	double bias, C;
	std::vector<int> weight_label;
	std::vector<double> weight;
};

void PrintTo(const gap_case &c, std::ostream *os) { *os << c.name; }

class DualityGap : public ::testing::TestWithParam<gap_case> {};

TEST_P(DualityGap, PrimalMatchesReportedDual)
{
	const gap_case &c = GetParam();
	const owned_problem data =
		owned_problem::random(c.l, c.n_features, c.classes, 17, 0.5, c.bias);
	parameter param = make_param(MCSVM_CS, c.C, 1e-4);
	std::vector<int> weight_label = c.weight_label;
	std::vector<double> weight = c.weight;
	param.nr_weight = (int)weight.size();
	param.weight_label = weight_label.data();
	param.weight = weight.data();

	const trained t = train_cs(data.prob, param);
	ASSERT_EQ(t.m->nr_class, (int)c.classes.size());
	const double gap = primal_objective(*t.m, data.prob, model_costs(*t.m, param)) +
	                   printed_objective(t.text);
	EXPECT_GE(gap, -print_precision);
	EXPECT_LE(gap, gap_bound(*t.m, data.prob, param) + print_precision);
	expect_columns_sum_to_zero(*t.m, data.prob.n);
}

INSTANTIATE_TEST_SUITE_P(
	Fixtures, DualityGap,
	::testing::Values(gap_case{"three_classes", {1, 2, 3}, 40, 6, -1, 1, {}, {}},
                          gap_case{"four_classes_bias", {5, -2, 7, 1}, 60, 8, 1, 0.5, {}, {}},
                          gap_case{"class_weights", {3, 1, 2}, 50, 5, 1, 2, {2, 3}, {3, 0.25}},
                          gap_case{"two_classes", {1, -1}, 30, 4, 1, 1, {}, {}},
                          gap_case{"large_cost", {0, 1, 2, 3, 4}, 40, 3, 1, 50, {}, {}}),
	[](const auto &info) { return std::string(info.param.name); });

struct separable_case {
	const char *name;
	std::vector<std::vector<double>> centres;
};

void PrintTo(const separable_case &c, std::ostream *os) { *os << c.name; }

class Separable : public ::testing::TestWithParam<separable_case> {};

// Tight clusters far apart: every training point and every centre is
// predicted as its own class.
TEST_P(Separable, PredictsEveryClass)
{
	const std::vector<std::vector<double>> &centres = GetParam().centres;
	const int K = (int)centres.size();
	std::mt19937 gen(5);
	std::uniform_real_distribution<double> jitter(-0.5, 0.5);
	std::vector<std::vector<double>> rows;
	std::vector<int> labels;
	for (int r = 0; r < 6; r++)
		for (int k = 0; k < K; k++) {
			std::vector<double> row = centres[k];
			for (double &v : row)
				v += jitter(gen);
			rows.push_back(row);
			labels.push_back(10 * (k + 1));
		}
	const owned_problem data(rows, labels, 1);
	const trained t = train_cs(data.prob, make_param(MCSVM_CS, 10, 0.01));
	ASSERT_EQ(t.m->nr_class, K);
	expect_columns_sum_to_zero(*t.m, data.prob.n);
	for (int i = 0; i < data.prob.l; i++)
		EXPECT_EQ(predict(t.m.get(), data.prob.x[i]), labels[i]) << "instance " << i;

	const owned_problem centre_rows(centres, std::vector<int>(K, 0), 1);
	for (int k = 0; k < K; k++)
		EXPECT_EQ(predict(t.m.get(), centre_rows.prob.x[k]), 10 * (k + 1))
			<< "centre " << k;
}

INSTANTIATE_TEST_SUITE_P(
	Clusters, Separable,
	::testing::Values(separable_case{"two", {{4, 0}, {-4, 1}}},
                          separable_case{"three", {{5, 0}, {0, 5}, {-5, -5}}},
                          separable_case{"four", {{6, 0, 0}, {0, 6, 0}, {0, 0, 6}, {-4, -4, -4}}}),
	[](const auto &info) { return std::string(info.param.name); });

// One class: each instance's single class makes it leave the first pass,
// whose violation stays -inf. No instances: nothing to visit.
TEST(CrammerSinger, DegenerateProblemsStopAfterOnePass)
{
	const owned_problem one_class({{1, 2}, {0, -1}, {3, 0}}, {7, 7, 7}, 1);
	const owned_problem empty({}, {});
	for (const owned_problem *data : {&one_class, &empty}) {
		const trained t = train_cs(data->prob, make_param(MCSVM_CS, 1, 0.1));
		EXPECT_EQ(
			t.text,
			"\noptimization finished, #iter = 1\nObjective value = 0.000000\nnSV = 0\n");
		for (double v : weights_of(*t.m, data->prob.n))
			EXPECT_EQ(v, 0);
	}
}

// An empty row cannot be learnt from and keeps alpha = 0, so it leaves the
// weights alone while its hinge loss of 1 stays in the primal: the gap
// grows by exactly its cost.
TEST(CrammerSinger, EmptyRowKeepsAlphaZero)
{
	const std::vector<int> classes = {1, 2, 3};
	std::mt19937 gen(3);
	std::vector<int> labels(30);
	for (size_t i = 0; i < labels.size(); i++)
		labels[i] = classes[i % 3];
	std::vector<std::vector<double>> rows = random_rows(gen, labels, classes, 5);
	const parameter param = make_param(MCSVM_CS, 1, 1e-6);
	const owned_problem base(rows, labels);
	rows.push_back(std::vector<double>(5, 0));
	labels.push_back(2);
	const owned_problem with_empty(rows, labels);

	const trained a = train_cs(base.prob, param);
	const trained b = train_cs(with_empty.prob, param);
	const std::vector<double> cost = model_costs(*a.m, param);
	const double gap_a = primal_objective(*a.m, base.prob, cost) + printed_objective(a.text);
	const double gap_b =
		primal_objective(*b.m, with_empty.prob, cost) + printed_objective(b.text);
	const double bound = gap_bound(*a.m, base.prob, param) + print_precision;
	EXPECT_LE(gap_a, bound);
	EXPECT_NEAR(gap_b, param.C, bound);

	// The primal is 1-strongly convex: |w - w*|^2 <= 2 (P(w) - P*) <= 2 gap.
	const double radius = std::sqrt(2 * (std::max(gap_a, 0.0) + print_precision)) +
	                      std::sqrt(2 * (std::max(gap_b - param.C, 0.0) + print_precision));
	const std::vector<double> wa = weights_of(*a.m, base.prob.n);
	const std::vector<double> wb = weights_of(*b.m, with_empty.prob.n);
	double dist2 = 0;
	for (size_t j = 0; j < wa.size(); j++)
		dist2 += (wa[j] - wb[j]) * (wa[j] - wb[j]);
	EXPECT_LE(std::sqrt(dist2), radius);
}

TEST(CrammerSinger, SameSeedSameModel)
{
	const owned_problem data = owned_problem::random(50, 6, {4, 8, 15, 16}, 23, 0.4, 1);
	const parameter param = make_param(MCSVM_CS, 1, 0.1);
	srand(1);
	const trained a = train_cs(data.prob, param);
	srand(1);
	const trained b = train_cs(data.prob, param);
	EXPECT_EQ(weights_of(*a.m, data.prob.n), weights_of(*b.m, data.prob.n));
	EXPECT_EQ(a.text, b.text);
}

struct progress_case {
	double eps;
	std::string expected;
};

void PrintTo(const progress_case &c, std::ostream *os) { *os << "eps " << c.eps; }

std::string run_solver(const owned_problem &data, int nr_class, std::vector<double> cost,
                       double eps, int max_iter)
{
	std::vector<double> w((size_t)data.prob.n * nr_class);
	print_capture capture;
	serial_task task;
	solve_mcsvm_cs(&data.prob, nr_class, cost.data(), eps, max_iter, w.data(), task.context);
	return print_capture::text();
}

std::string progress_of(const std::string &text)
{
	return text.substr(0, text.find("Objective value"));
}

const std::vector<std::vector<double>> orthogonal_rows = {
	{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.5, 0}, {0, 0, 0, 1}};
const std::vector<int> orthogonal_labels = {0, 1, 2, 0};

// Orthogonal rows: each instance is solved exactly on its first visit,
// which meets w.x_i = 0 and so a violation of exactly 1; later passes meet
// none. The first pass ends the run when 1 < eps, restarts ("*") when 1 is
// below the starting tolerance max(10 eps, 1), and otherwise the second
// pass restarts and the third ends the run.
class StartingTolerance : public ::testing::TestWithParam<progress_case> {};

TEST_P(StartingTolerance, DecidesTheFirstRestart)
{
	const owned_problem data(orthogonal_rows, orthogonal_labels);
	EXPECT_EQ(progress_of(run_solver(data, 3, {1, 1, 1}, GetParam().eps, 100000)),
	          GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
	Eps, StartingTolerance,
	::testing::Values(progress_case{2, "\noptimization finished, #iter = 1\n"},
                          progress_case{0.5, "*\noptimization finished, #iter = 2\n"},
                          progress_case{0.11, "*\noptimization finished, #iter = 2\n"},
                          progress_case{0.09, "*\noptimization finished, #iter = 3\n"}));

// On orthogonal rows of squared norm A_i >= 2/3 and cost 1 every alpha_i is
// (2, -1, -1) / (3 A_i) in class order (own class first), so the dual
// objective is -sum_i 1 / (3 A_i) with all 12 alpha non-zero. An empty row
// adds nothing to either.
TEST(CrammerSinger, EmptyRowIsSkipped)
{
	std::vector<std::vector<double>> rows = orthogonal_rows;
	std::vector<int> labels = orthogonal_labels;
	rows.push_back({0, 0, 0, 0});
	labels.push_back(1);
	const owned_problem data(rows, labels);
	EXPECT_EQ(run_solver(data, 3, {1, 1, 1}, 0.1, 100000),
	          "*\noptimization finished, #iter = 3\nObjective value = -0.898148\nnSV = 12\n");
}

// Two identical rows of opposite classes with a cost far out of reach:
// every visit that finds the other instance's margin in force flips it,
// with a violation of exactly 2, and each pass makes at least one such
// visit. So each pass restarts exactly while the tolerance, starting at
// max(10 eps, 1) and halved at every restart, is still above 2.
class HalvingTolerance : public ::testing::TestWithParam<progress_case> {};

TEST_P(HalvingTolerance, RestartsWhileAboveTheViolation)
{
	const owned_problem data({{1}, {1}}, {0, 1});
	EXPECT_EQ(progress_of(run_solver(data, 2, {100, 100}, GetParam().eps, 10)),
	          GetParam().expected + ".\noptimization finished, #iter = 10\n"
	                                "Warning: reaching max number of iterations\n");
}

INSTANTIATE_TEST_SUITE_P(Eps, HalvingTolerance,
                         ::testing::Values(progress_case{1, "***"}, progress_case{0.5, "**"},
                                           progress_case{0.25, "*"}, progress_case{0.15, ""}));

} // namespace
