// Cross-validation: the folds, who predicts whom, reproducibility and
// accuracy.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "fixtures.h"

namespace {

const int unset = -999999;

std::vector<int> cross_validate(const problem &prob, const parameter &param, int nr_fold)
{
	std::vector<int> target(prob.l, unset);
	cross_validation(&prob, &param, nr_fold, target.data());
	return target;
}

// The numbers of support vectors reported by the solver, one per training.
std::vector<int> reported_support_vectors(const std::string &text)
{
	const std::string key = "nSV = ";
	std::vector<int> counts;
	for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
		counts.push_back(std::stoi(text.substr(at + key.size())));
	return counts;
}

// With one class and a cost this small, every dual variable of the L1-loss
// solver stops at its bound, so each training reports as many support
// vectors as it was given instances: the training part of every fold.
TEST(CrossValidation, FoldStartsByIntegerDivision)
{
	struct {
		int l, nr_fold;
		std::vector<int> start;
	} const cases[] = {
		{10, 3, {0, 3, 6, 10}},
		// More folds than instances: leave-one-out, whatever the count.
		{2, 5, {0, 1, 2}},
		{3, INT_MAX, {0, 1, 2, 3}},
	};
	for (const auto &c : cases) {
		const owned_problem p = owned_problem::random(c.l, 4, {1}, 7);
		const parameter param = make_param(L2R_L1LOSS_SVC_DUAL, 1e-6);
		print_capture capture;
		const std::vector<int> target = cross_validate(p.prob, param, c.nr_fold);

		std::vector<int> training_sizes;
		for (size_t f = 0; f + 1 < c.start.size(); f++)
			training_sizes.push_back(c.l - (c.start[f + 1] - c.start[f]));
		EXPECT_EQ(reported_support_vectors(print_capture::text()), training_sizes) << c.l;
		EXPECT_EQ(target, std::vector<int>(c.l, 1)) << c.l;
	}
}

std::string missing_label_warning(int label)
{
	char text[100];
	snprintf(text, sizeof text, "warning: class label %d specified in weight is not found\n",
	         label);
	return text;
}

// Every instance has a label of its own and a class weight names each of
// them, so each fold's training warns about exactly the labels it holds
// out.  The folds must be the positions of the permutation that the
// shuffle draws from rand right after seeding.
TEST(CrossValidation, FoldsComeFromTheShuffleAndAreNeverSeenByTheirModel)
{
	const int l = 10, nr_fold = 3;
	owned_problem p = owned_problem::random(l, 5, {0}, 3);
	for (int i = 0; i < l; i++)
		p.y[i] = 100 + i;
	std::vector<double> factor(l, 1.0);
	parameter param = make_param(L2R_L1LOSS_SVC_DUAL);
	param.nr_weight = l;
	param.weight_label = p.y.data();
	param.weight = factor.data();

	const unsigned seed = 12;
	srand(seed);
	std::vector<int> perm(l);
	for (int i = 0; i < l; i++)
		perm[i] = i;
	for (int i = 0; i < l; i++)
		std::swap(perm[i], perm[i + rand() % (l - i)]);
	const int start[] = {0, 3, 6, 10};
	std::vector<int> fold_of(l);
	std::string expected_warnings;
	for (int f = 0; f < nr_fold; f++) {
		std::set<int> members(perm.begin() + start[f], perm.begin() + start[f + 1]);
		for (const int i : members) {
			fold_of[i] = f;
			expected_warnings += missing_label_warning(p.y[i]);
		}
	}

	srand(seed);
	print_capture quiet;
	testing::internal::CaptureStderr();
	const std::vector<int> target = cross_validate(p.prob, param, nr_fold);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), expected_warnings);

	for (int i = 0; i < l; i++) {
		const int predicted = target[i] - 100;
		ASSERT_TRUE(predicted >= 0 && predicted < l) << i << ": " << target[i];
		EXPECT_NE(fold_of[predicted], fold_of[i]) << i;
	}
}

TEST(CrossValidation, SameSeedGivesSameTargets)
{
	const owned_problem p = owned_problem::random(60, 8, {1, 2, 3}, 21);
	for (const int type : {L2R_L2LOSS_SVC_DUAL, L2R_L1LOSS_SVC_DUAL}) {
		const parameter param = make_param(type);
		print_capture quiet;
		srand(5);
		const std::vector<int> first = cross_validate(p.prob, param, 5);
		srand(5);
		const std::vector<int> second = cross_validate(p.prob, param, 5);
		EXPECT_EQ(first, second) << type;
		EXPECT_EQ(std::count(first.begin(), first.end(), unset), 0) << type;
	}
}

TEST(CrossValidation, PredictsSeparableDataWithoutError)
{
	std::vector<std::vector<double>> rows;
	std::vector<int> labels;
	for (int i = 0; i < 40; i++) {
		const double side = i % 2 ? 1 : -1;
		rows.push_back({side * (1 + 0.1 * (i % 5)), 0.2 * (i % 7) - 0.6});
		labels.push_back(i % 2 ? 5 : -3);
	}
	const owned_problem p(rows, labels, 1);
	for (const int type : {L2R_L2LOSS_SVC_DUAL, L2R_L1LOSS_SVC_DUAL})
		for (const int nr_fold : {2, 5, 40}) {
			print_capture quiet;
			srand(1);
			EXPECT_EQ(cross_validate(p.prob, make_param(type), nr_fold), labels)
				<< type << " " << nr_fold;
		}
}

// A single instance leaves one training part empty; the model trained on
// it has no class and answers 0.
TEST(CrossValidation, SingleInstanceIsPredictedAsNoClass)
{
	const owned_problem p({{1, 2}}, {4});
	for (const int nr_fold : {2, 3}) {
		print_capture quiet;
		EXPECT_EQ(cross_validate(p.prob, make_param(L2R_L2LOSS_SVC_DUAL), nr_fold),
		          std::vector<int>{0})
			<< nr_fold;
	}
}

} // namespace
