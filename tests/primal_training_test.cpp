// Solver types 0 and 2 through train(): the trained weights meet the
// optimizer's stopping rule, and logistic models give probabilities; and
// the trust-region path gives the same bits with the Hessian-vector
// products computed in two passes over the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fixtures.h"
#include "model_ptr.h"
#include "serial_task.h"
#include "solvers/objective.h"
#include "solvers/solvers.h"
#include "two_pass_hessian.h"

namespace {

// Trains on small random problems and judges the results by recomputing them instead of by stored
// numbers. One suite rebuilds the objective behind each trained column and measures its gradient
// there. Another runs the optimizer twice on one problem, with the library's Hessian-vector
// products and with substituted ones, and compares weights and progress text. The last tests
// derive probabilities from the decision values. A print_capture is set up before each training
// run, since the progress text is read back through it.
model_ptr train_model(const problem &prob, const parameter &param)
{
	return model_ptr(train(&prob, &param));
}

double norm(const std::vector<double> &v)
{
	double sq = 0;
	for (const double x : v)
		sq += x * x;
	return std::sqrt(sq);
}

// Any type but L2R_LR gets the squared hinge objective, so only types 0 and 2 belong here.
std::unique_ptr<function> make_objective(int solver_type, const problem &prob, double cost_pos,
                                         double cost_neg)
{
	if (solver_type == L2R_LR)
		return std::make_unique<l2r_lr_fun>(&prob, cost_pos, cost_neg);
	return std::make_unique<l2r_l2_svc_fun>(&prob, cost_pos, cost_neg);
}

std::vector<double> gradient(function &obj, const std::vector<double> &w)
{
	std::vector<double> g(w.size());
	// The value is dropped, but the call must come first: grad works from the row products that
	// fun stored for the same w.
	obj.fun(w.data());
	obj.grad(w.data(), g.data());
	return g;
}

struct training_case {
	const char *name;
	int solver_type;
	double bias;
	std::vector<int> classes;
};

// GoogleTest finds this overload by argument type and shows the case name in failures instead of
// raw bytes.
void PrintTo(const training_case &c, std::ostream *os) { *os << c.name; }

class StoppingRule : public testing::TestWithParam<training_case> {};

// Column k of the model solves class k against the rest (against the
// second class for two classes) with the class weights applied.  Its
// gradient, computed here, must have dropped to the scaled tolerance
// times the gradient at w = 0.
TEST_P(StoppingRule, TrainedWeightsMeetIt)
{
	const training_case &c = GetParam();
	owned_problem data = owned_problem::random(60, 5, c.classes, 7, 0.4, c.bias);
	// Only the first listed class is weighted: its cost is 2.5 * 0.8 = 2, the others keep 0.8.
	std::vector<int> weight_label = {c.classes[0]};
	std::vector<double> weight = {2.5};
	parameter param = make_param(c.solver_type, 0.8, 0.01);
	param.nr_weight = 1;
	param.weight_label = weight_label.data();
	param.weight = weight.data();
	const print_capture capture;
	const model_ptr m = train_model(data.prob, param);

	const int K = m->nr_class == 2 ? 1 : m->nr_class;
	const int n = data.prob.n;
	// Looked up by label, because the model's class order need not be the order of c.classes.
	auto cost = [&](int k) { return m->label[k] == c.classes[0] ? 2.5 * 0.8 : 0.8; };
	for (int k = 0; k < K; k++) {
		// A fresh copy for each column, as its labels are overwritten with +1/-1 while data.y is
		// still needed for the next one.
		owned_problem binary = data;
		int pos = 0;
		for (int i = 0; i < binary.prob.l; i++) {
			binary.y[i] = data.y[i] == m->label[k] ? +1 : -1;
			pos += binary.y[i] == 1;
		}
		// The rarer side tightens the tolerance: with 20 positives in 60 rows it is 0.01 * 20 /
		// 60, about 0.0033.
		const double tol = 0.01 * std::min(pos, binary.prob.l - pos) / binary.prob.l;
		// With two classes the negatives carry the second class's own cost. With more, the rest
		// costs a plain 0.8, even for rows of the weighted class.
		const std::unique_ptr<function> obj =
			make_objective(c.solver_type, binary.prob, cost(k), K == 1 ? cost(1) : 0.8);
		std::vector<double> w(n);
		// Weights of one feature lie together, so a column is read with stride K.
		for (int j = 0; j < n; j++)
			w[j] = m->w[(size_t)j * K + k];
		const double g0 = norm(gradient(*obj, std::vector<double>(n, 0.0)));
		EXPECT_LE(norm(gradient(*obj, w)), tol * g0) << "column " << k;
	}
	// Searching backwards from position 0 can match only at the start, so this tests that the text
	// begins with the first progress line.
	EXPECT_EQ(print_capture::text().rfind("iter  1 act ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Primal, StoppingRule,
                         testing::Values(training_case{"lr_two", L2R_LR, -1, {4, -2}},
                                         training_case{"lr_three_bias", L2R_LR, 1, {1, 2, 3}},
                                         training_case{"svc_two_bias", L2R_L2LOSS_SVC, 1, {4, -2}},
                                         training_case{"svc_three", L2R_L2LOSS_SVC, -1, {1, 2, 3}}),
                         [](const testing::TestParamInfo<training_case> &c) {
				 // The name becomes part of the test's name, so it must be unique in the suite and
				 // use only letters, digits and underscores.
				 return c.param.name;
			 });

// The library's objective, its Hessian-vector products replaced by the
// two-pass products at the point of the latest grad.
class two_pass_objective : public function {
public:
	two_pass_objective(int solver_type_, const problem &prob_, double cost_pos_,
	                   double cost_neg_)
		: inner(make_objective(solver_type_, prob_, cost_pos_, cost_neg_)),
		  solver_type(solver_type_), prob(prob_), cost_pos(cost_pos_), cost_neg(cost_neg_)
	{}

	double fun(const double *w) override { return inner->fun(w); }
	void grad(const double *w, double *g) override
	{
		inner->grad(w, g);
		// Rebuilt on every grad, since the rows depend on w; an Hv before the first grad would
		// find none.
		rows = hessian_rows(solver_type, prob, std::vector<double>(w, w + prob.n), cost_pos,
		                    cost_neg);
	}
	void Hv(const double *s, double *Hs) override
	{
		const std::vector<double> product =
			two_pass_Hv(solver_type, prob, rows, std::vector<double>(s, s + prob.n));
		std::copy(product.begin(), product.end(), Hs);
	}
	int get_nr_variable(void) override { return prob.n; }

private:
	std::unique_ptr<function> inner;
	int solver_type;
	// Held by reference, so the problem must outlive this object.
	const problem &prob;
	double cost_pos, cost_neg;
	std::vector<hessian_row> rows;
};

struct primal_run {
	std::vector<double> w;
	std::string text;
};

primal_run run_primal(function &obj, double eps)
{
	const print_capture capture;
	// Both runs start from zero weights, so any difference between them comes from the objective.
	std::vector<double> w(obj.get_nr_variable());
	serial_task task;
	solve_l2r_primal(obj, eps, primal_max_iter, task.context, w.data());
	return {w, print_capture::text()};
}

class TwoPassProduct : public testing::TestWithParam<training_case> {};

// A run of the trust-region method, many CG iterations at a tight
// tolerance, ends at the same weights after the same progress lines
// whichever way the products are computed.
TEST_P(TwoPassProduct, GivesTheSameRunToTheBit)
{
	const training_case &c = GetParam();
	const owned_problem data = owned_problem::random(300, 30, c.classes, 9, 0.2, c.bias);
	// Unequal costs for the two signs make a mix-up of them show in the result.
	const std::unique_ptr<function> library =
		make_objective(c.solver_type, data.prob, 1.3, 0.7);
	two_pass_objective two_pass(c.solver_type, data.prob, 1.3, 0.7);
	const primal_run expected = run_primal(two_pass, 1e-8);
	const primal_run got = run_primal(*library, 1e-8);
	// Guards against a run so short that the comparisons below would prove little.
	EXPECT_GT(std::count(expected.text.begin(), expected.text.end(), '\n'), 3) << expected.text;
	EXPECT_EQ(got.text, expected.text);
	// Compares the doubles exactly, with no tolerance.
	EXPECT_EQ(got.w, expected.w);
}

INSTANTIATE_TEST_SUITE_P(Primal, TwoPassProduct,
                         testing::Values(training_case{"lr", L2R_LR, -1, {+1, -1}},
                                         training_case{"lr_bias", L2R_LR, 1, {+1, -1}},
                                         training_case{"svc", L2R_L2LOSS_SVC, -1, {+1, -1}},
                                         training_case{"svc_bias", L2R_L2LOSS_SVC, 1, {+1, -1}}),
                         [](const testing::TestParamInfo<training_case> &c) {
				 return c.param.name;
			 });

double sigmoid(double d) { return 1 / (1 + std::exp(-d)); }

TEST(Probability, TwoClassesSumToOneInLabelOrder)
{
	owned_problem data = owned_problem::random(40, 4, {5, 1}, 3, 0.5, 1);
	const print_capture capture;
	const model_ptr m = train_model(data.prob, make_param(L2R_LR, 1, 0.01));
	ASSERT_EQ(m->nr_class, 2);
	for (int i = 0; i < data.prob.l; i++) {
		// The -1 lies outside the range of a probability, so an entry left unwritten fails the
		// checks.
		double dec = 0, p[2] = {-1, -1};
		predict_values(m.get(), data.prob.x[i], &dec);
		const int label = predict_probability(m.get(), data.prob.x[i], p);
		EXPECT_NEAR(p[0], sigmoid(dec), 1e-15);
		EXPECT_DOUBLE_EQ(p[0] + p[1], 1.0);
		// The strict comparison gives an even split to the second label.
		EXPECT_EQ(label, p[0] > 0.5 ? m->label[0] : m->label[1]);
	}
}

TEST(Probability, ThreeClassesAreNormalizedSigmoids)
{
	owned_problem data = owned_problem::random(60, 4, {7, 8, 9}, 5, 0.5);
	const print_capture capture;
	const model_ptr m = train_model(data.prob, make_param(L2R_LR, 1, 0.01));
	ASSERT_EQ(m->nr_class, 3);
	for (int i = 0; i < data.prob.l; i++) {
		double dec[3], p[3];
		predict_values(m.get(), data.prob.x[i], dec);
		const int label = predict_probability(m.get(), data.prob.x[i], p);
		double sum = 0;
		for (int k = 0; k < 3; k++)
			sum += sigmoid(dec[k]);
		for (int k = 0; k < 3; k++)
			EXPECT_NEAR(p[k], sigmoid(dec[k]) / sum, 1e-15);
		EXPECT_NEAR(p[0] + p[1] + p[2], 1.0, 1e-15);
		// max_element returns the first of equal largest entries, so a tie goes to the earlier
		// class.
		EXPECT_EQ(label, m->label[std::max_element(p, p + 3) - p]);
	}
}

} // namespace
