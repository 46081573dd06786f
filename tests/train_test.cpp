// The training driver: classes, permutation, costs and the weight layout.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures.h"
#include "model_shape.h"
#include "serial_task.h"
#include "solvers/solvers.h"

namespace {

// Rows 0..3 labelled (3, 1, 3, 2).
owned_problem four_rows(double bias = -1)
{
	return owned_problem({{1, 0.5, 0}, {0, 1, -0.5}, {0.8, 0, 0.2}, {-0.3, 0, 1}}, {3, 1, 3, 2},
	                     bias);
}

TEST(Train, ColumnKComesFromClassKAgainstTheRestInClassOrder)
{
	const owned_problem p = four_rows();
	const parameter param = make_param(L2R_L2LOSS_SVC_DUAL, 1, 1e-3);
	const trained t(p.prob, param);
	ASSERT_EQ(t.labels(), std::vector<int>({3, 1, 2}));
	ASSERT_EQ(weight_columns(t.m.get()), 3);

	// The same sub-problems by hand: rows in class order (0, 2, 1, 3) and
	// class k labelled +1, solved one after another from the same seed.
	const int perm[] = {0, 2, 1, 3};
	const int class_of_position[] = {0, 0, 1, 2};
	std::vector<feature_node *> rows;
	for (int i : perm)
		rows.push_back(p.prob.x[i]);
	std::vector<int> y(4);
	problem sub = {4, p.prob.n, y.data(), rows.data(), -1};
	print_capture quiet;
	srand(1);
	for (int k = 0; k < 3; k++) {
		for (int i = 0; i < 4; i++)
			y[i] = class_of_position[i] == k ? +1 : -1;
		std::vector<double> w(sub.n);
		serial_task task;
		solve_l2r_l1l2_svc(&sub, w.data(), param.eps, param.C, param.C, param.solver_type,
		                   task.context);
		for (int j = 0; j < sub.n; j++)
			EXPECT_EQ(t.m->w[j * 3 + k], w[j]) << "feature " << j + 1 << " class " << k;
	}
}

TEST(Train, TwoClassModelIsPositiveForTheFirstLabelSeen)
{
	owned_problem p({{-2, 0}, {2, 0.5}, {1.5, -0.5}, {-1, 1}}, {-1, +1, +1, -1});
	for (int type : {L2R_L2LOSS_SVC_DUAL, L2R_L1LOSS_SVC_DUAL}) {
		const trained t(p.prob, make_param(type));
		ASSERT_EQ(t.labels(), std::vector<int>({-1, +1}));
		ASSERT_EQ(weight_columns(t.m.get()), 1);
		for (int i = 0; i < p.prob.l; i++) {
			double dec = 0;
			EXPECT_EQ(predict_values(t.m.get(), p.prob.x[i], &dec), p.y[i]);
			EXPECT_EQ(dec > 0, p.y[i] == -1) << "row " << i;
		}
	}
}

TEST(Train, ShapeOfTheModel)
{
	const owned_problem biased = four_rows(1);
	const trained with_bias(biased.prob, make_param(L2R_L2LOSS_SVC_DUAL));
	EXPECT_EQ(with_bias.m->nr_feature, 3);
	EXPECT_EQ(with_bias.m->bias, 1);
	EXPECT_EQ(weight_rows(with_bias.m.get()), 4);
	// The bias row is learned: column 0 of the bias row is non-zero.
	EXPECT_NE(with_bias.m->w[3 * 3 + 0], 0);

	const owned_problem plain = four_rows();
	const trained without(plain.prob, make_param(L2R_L2LOSS_SVC_DUAL));
	EXPECT_EQ(without.m->nr_feature, 3);
	EXPECT_LT(without.m->bias, 0);

	owned_problem one_class({{1, 0}, {0, 2}, {-1, 1}}, {4, 4, 4});
	const trained single(one_class.prob, make_param(L2R_L1LOSS_SVC_DUAL));
	EXPECT_EQ(single.labels(), std::vector<int>({4}));
	EXPECT_EQ(weight_columns(single.m.get()), 1);
	feature_node unseen[] = {{1, -7}, {2, 3}, {-1, 0}};
	EXPECT_EQ(predict(single.m.get(), unseen), 4);

	owned_problem empty({}, {});
	const trained nothing(empty.prob, make_param(L2R_L2LOSS_SVC_DUAL));
	EXPECT_EQ(nothing.m->nr_class, 0);
	EXPECT_EQ(nothing.m->label, nullptr);
	EXPECT_EQ(nothing.m->w, nullptr);
	EXPECT_EQ(nothing.text, "");
}

TEST(Train, ClassListGrowsWithoutLimitInOrderOfFirstAppearance)
{
	std::vector<std::vector<double>> rows;
	std::vector<int> labels;
	for (int i = 0; i < 80; i++) {
		rows.push_back({double(i % 40), 1});
		labels.push_back(100 - (i * 7) % 40); // 40 distinct labels
	}
	owned_problem p(rows, labels);
	const trained t(p.prob, make_param(L2R_L2LOSS_SVC_DUAL));
	std::vector<int> first_seen;
	for (int y : labels)
		if (std::find(first_seen.begin(), first_seen.end(), y) == first_seen.end())
			first_seen.push_back(y);
	EXPECT_EQ(first_seen.size(), 40u);
	EXPECT_EQ(t.labels(), first_seen);
	EXPECT_EQ(weight_columns(t.m.get()), 40);
}

struct weighted {
	std::vector<int> labels;
	std::vector<double> factors;
};

std::vector<double> weights_with(const owned_problem &p, const weighted &wt, double C,
                                 std::string *stderr_text = nullptr)
{
	parameter param = make_param(L2R_L1LOSS_SVC_DUAL, C, 1e-3);
	param.nr_weight = (int)wt.labels.size();
	param.weight_label = const_cast<int *>(wt.labels.data());
	param.weight = const_cast<double *>(wt.factors.data());
	testing::internal::CaptureStderr();
	const trained t(p.prob, param);
	const std::string err = testing::internal::GetCapturedStderr();
	if (stderr_text)
		*stderr_text = err;
	return t.weights();
}

TEST(Train, ClassWeightsMultiplyTheCostOfTheirClass)
{
	// Overlapping classes, so that the costs shape the solution.
	owned_problem p(
		{{1, 0}, {0.2, 1}, {-1, 0.3}, {0.1, -1}, {0.9, 0.9}, {0.8, 0.1}, {-0.5, -1}},
		{1, 1, -1, -1, 1, -1, 1});

	std::string err;
	const std::vector<double> plain = weights_with(p, {}, 1);
	EXPECT_EQ(weights_with(p, {{5, 1, 5}, {2, 1, 3}}, 1, &err), plain);
	EXPECT_EQ(err, "warning: class label 5 specified in weight is not found\n"
	               "warning: class label 5 specified in weight is not found\n");

	// Factors of a repeated label multiply: 2 x 3 on class 1 is C = 6 for
	// it; both classes weighted alike is the same as scaling C itself.
	EXPECT_EQ(weights_with(p, {{1, 1}, {2, 3}}, 1), weights_with(p, {{1}, {6}}, 1));
	EXPECT_EQ(weights_with(p, {{1, -1}, {6, 6}}, 1), weights_with(p, {}, 6));
	EXPECT_NE(weights_with(p, {{1}, {6}}, 1), plain);
}

} // namespace

// A cost at the edge of the double range overflows the objectives.  Every
// solver still ends: the coordinate-descent types after their pass limit
// at most, with their summary, and the trust-region types with a warning.
TEST(Train, EverySolverTypeEndsOnExtremeCosts)
{
	const owned_problem p({{1, 1}, {1, -1}, {0.5, 2}, {-1, 0.3}}, {1, -1, 1, -1});
	for (const double C : {1e308, 1e200})
		for (int type = L2R_LR; type <= L1R_LR; type++) {
			const trained t(p.prob, make_param(type, C, 0.01));
			const bool primal = type == L2R_LR || type == L2R_L2LOSS_SVC;
			const std::string end =
				primal ? "warning: " : "\noptimization finished, #iter = ";
			EXPECT_NE(t.text.find(end), std::string::npos)
				<< type << " " << C << t.text;
		}
}
