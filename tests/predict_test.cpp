// Prediction from hand-made models: decision values, ties, the bias node,
// features beyond the model and probability estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fixtures.h"

namespace {

// A model owning malloc'd arrays as the library expects.
struct hand_model {
	// Zeroed first, so the fields the constructor leaves alone hold no garbage when
	// free_model_content reads the struct.
	model m{};
	// The weights run feature by feature, one number per column within a feature; their count is
	// not checked against the labels and nr_feature.
	hand_model(int type, std::vector<int> labels, int nr_feature, double bias,
	           std::vector<double> w)
	{
		m.param.solver_type = type;
		m.nr_class = (int)labels.size();
		m.nr_feature = nr_feature;
		m.bias = bias;
		m.label = (int *)malloc(sizeof(int) * labels.size());
		memcpy(m.label, labels.data(), sizeof(int) * labels.size());
		m.w = (double *)malloc(sizeof(double) * w.size());
		memcpy(m.w, w.data(), sizeof(double) * w.size());
	}
	~hand_model() { free_model_content(&m); }
	// A copy would hold the same pointers, and the second destructor would free them again.
	hand_model(const hand_model &) = delete;
	hand_model &operator=(const hand_model &) = delete;
};

TEST(Predict, TwoClassesDecideOnTheSignOfTheFirstValue)
{
	const hand_model h(L2R_L2LOSS_SVC_DUAL, {7, -2}, 2, -1, {1.0, -2.0});
	const struct {
		std::vector<feature_node> row;
		double dec;
		int label;
	} cases[] = {
		{{{1, 3}, {-1, 0}}, 3, 7},
		{{{2, 1}, {-1, 0}}, -2, -2},
		{{{1, 2}, {2, 1}, {-1, 0}}, 0, -2}, // exactly 0 is the second class
		{{{1, 2}, {2, 1}, {3, 50}, {9, 1}, {-1, 0}}, 0, -2}, // unknown features skipped
		{{{-1, 0}}, 0, -2},
	};
	for (const auto &c : cases) {
		// NaN equals nothing, so a decision value that was never written fails the comparison
		// below.
		double dec = NAN;
		EXPECT_EQ(predict_values(&h.m, c.row.data(), &dec), c.label);
		EXPECT_EQ(dec, c.dec);
		EXPECT_EQ(predict(&h.m, c.row.data()), c.label);
	}
}

TEST(Predict, MultiClassTakesTheFirstLargestColumn)
{
	// Feature 1 gives (0.5, 0.5, -1); feature 2 is the bias row (bias 2).
	const hand_model h(L2R_L2LOSS_SVC_DUAL, {4, 5, 6}, 1, 2, {0.5, 0.5, -1, 0, 0.25, 0});
	const feature_node tie[] = {{1, 1}, {-1, 0}};
	double dec[3];
	EXPECT_EQ(predict_values(&h.m, tie, dec), 4);
	EXPECT_EQ(std::vector<double>(dec, dec + 3), std::vector<double>({0.5, 0.5, -1}));

	// The caller supplies the bias node itself: the second column becomes 0.5 + 2 * 0.25 = 1 and
	// passes the first, which stays at 0.5.
	const feature_node with_bias[] = {{1, 1}, {2, 2}, {-1, 0}};
	EXPECT_EQ(predict_values(&h.m, with_bias, dec), 5);
	EXPECT_EQ(dec[1], 1.0);
}

TEST(Predict, TwoClassCrammerSingerModelReportsBothValues)
{
	// This type keeps a column for each class even with two classes, so the single feature takes
	// two weights and dec needs room for two values.
	const hand_model h(MCSVM_CS, {1, 2}, 1, -1, {-1, 3});
	const feature_node row[] = {{1, 1}, {-1, 0}};
	double dec[2];
	EXPECT_EQ(predict_values(&h.m, row, dec), 2); // the first value alone decides
	EXPECT_EQ(dec[0], -1);
	EXPECT_EQ(dec[1], 3);
}

TEST(Predict, ModelWithoutClassesPredictsZero)
{
	// With nr_class 0 there is no label array to read, so the 0 returned is not a label.
	model m{};
	m.param.solver_type = L2R_L2LOSS_SVC_DUAL;
	const feature_node row[] = {{1, 1}, {-1, 0}};
	EXPECT_EQ(predict(&m, row), 0);
}

TEST(PredictProbability, SigmoidsOfTheDecisionValues)
{
	const auto sigmoid = [](double d) { return 1 / (1 + exp(-d)); };
	// The row x gives 1.5 * 2 = 3; the one column yields the first probability and the second is
	// its complement.
	const hand_model two(L2R_LR, {3, 8}, 1, -1, {1.5});
	const feature_node x[] = {{1, 2}, {-1, 0}};
	double p[2];
	EXPECT_EQ(predict_probability(&two.m, x, p), 3);
	EXPECT_DOUBLE_EQ(p[0], sigmoid(3));
	EXPECT_DOUBLE_EQ(p[1], 1 - sigmoid(3));

	const feature_node origin[] = {{-1, 0}};
	// A decision value of 0 splits the probability evenly, and the label falls to the second class
	// as it does in plain prediction.
	EXPECT_EQ(predict_probability(&two.m, origin, p), 8);
	EXPECT_EQ(p[0], 0.5);
	EXPECT_EQ(p[1], 0.5);

	// The decision values are -2, 4 and 1, with sigmoids of about 0.119, 0.982 and 0.731; divided
	// by their sum 1.832, the middle one leads with about 0.536.
	const hand_model three(L1R_LR, {1, 2, 3}, 1, -1, {-1, 2, 0.5});
	double q[3];
	EXPECT_EQ(predict_probability(&three.m, x, q), 2);
	const double s[] = {sigmoid(-2), sigmoid(4), sigmoid(1)};
	for (int k = 0; k < 3; k++)
		EXPECT_DOUBLE_EQ(q[k], s[k] / (s[0] + s[1] + s[2]));

	// A lone probability divided by itself is exactly 1, whatever its decision value (0.6 here).
	const hand_model one(L2R_LR, {9}, 1, -1, {0.3});
	double r[1];
	EXPECT_EQ(predict_probability(&one.m, x, r), 9);
	EXPECT_EQ(r[0], 1);
}

TEST(PredictProbability, OtherSolverTypesGiveNothing)
{
	const hand_model h(L2R_L2LOSS_SVC_DUAL, {1, -1}, 1, -1, {1});
	const feature_node x[] = {{1, 2}, {-1, 0}};
	// Starting values that no probability can take show that the array is left untouched; the
	// returned 0 is neither label.
	double p[2] = {42, 43};
	EXPECT_EQ(predict_probability(&h.m, x, p), 0);
	EXPECT_EQ(p[0], 42);
	EXPECT_EQ(p[1], 43);
}

} // namespace
