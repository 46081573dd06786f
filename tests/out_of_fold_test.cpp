// Out-of-fold values: each held-out instance's values are those the model
// of its fold, trained here by hand on the other folds from the same
// random stream, gives it, put into the columns of the whole problem's
// class order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/random_order.h"
#include "fixtures.h"
#include "training/train_driver.h"

namespace {

struct fold_models {
	std::vector<int> fold_of;      // the fold of each instance
	std::vector<model_ptr> models; // one per fold
};

// The serial engine's folds and fold models, as cross-validation with the
// library's generator seeded with seed makes them.
fold_models train_folds(const problem &prob, const parameter &param, int nr_fold, unsigned seed)
{
	random_source random(seed);
	std::vector<int> perm(prob.l);
	for (int i = 0; i < prob.l; i++)
		perm[i] = i;
	shuffle_prefix(perm, prob.l, random);
	report quiet([](const char *) {});
	fold_models folds{std::vector<int>(prob.l), {}};
	for (int f = 0; f < nr_fold; f++) {
		const int begin = (int)((long long)f * prob.l / nr_fold);
		const int end = (int)((long long)(f + 1) * prob.l / nr_fold);
		std::vector<int> y;
		std::vector<feature_node *> x;
		for (int j = 0; j < prob.l; j++)
			if (j < begin || j >= end) {
				y.push_back(prob.y[perm[j]]);
				x.push_back(prob.x[perm[j]]);
			} else {
				folds.fold_of[perm[j]] = f;
			}
		const problem sub = {(int)y.size(), prob.n, y.data(), x.data(), prob.bias};
		folds.models.emplace_back(train_with_solvers(&sub, &param, library_solvers,
		                                             engine::serial(random, quiet)));
	}
	return folds;
}

struct values_case {
	const char *name;
	int type;
	bool probability;
	std::vector<int> classes;
};

// The expected row of instance x from model m, by the rule: a class's
// column holds m's value for it; a two-class model's one value is its
// first class's and, negated, its second's; a missing class is NaN.
std::vector<double> expected_row(const model &m, const feature_node *x,
                                 const std::vector<int> &order, bool probability, int width)
{
	std::vector<double> v(std::max(m.nr_class, 2));
	if (probability)
		predict_probability(&m, x, v.data());
	else
		predict_values(&m, x, v.data());
	const bool one_value = !probability && weight_columns(&m) == 1;
	std::vector<double> by_label(order.size(), NAN);
	for (int k = 0; k < m.nr_class; k++) {
		const size_t c = std::find(order.begin(), order.end(), m.label[k]) - order.begin();
		by_label[c] = one_value ? (k == 0 ? v[0] : -v[0]) : v[k];
	}
	if (width == 1)
		return {by_label[0] == by_label[0] ? by_label[0] : -by_label[1]};
	return by_label;
}

TEST(OutOfFold, ValuesAreThoseOfTheFoldModelsInTheWholeProblemsClassOrder)
{
	const values_case cases[] = {
		{"two classes", L2R_L2LOSS_SVC_DUAL, false, {-1, 1}},
		{"two classes, logistic", L2R_LR, true, {3, 8}},
		{"four classes", L2R_LR, false, {5, 2, 9, 4}},
		{"four classes, estimates", L1R_LR, true, {5, 2, 9, 4}},
		{"four classes, L1 SVC", L1R_L2LOSS_SVC, false, {5, 2, 9, 4}},
		{"Crammer-Singer, two classes", MCSVM_CS, false, {7, 1}},
		{"Crammer-Singer", MCSVM_CS, false, {5, 2, 9}},
		{"dual L1 loss", L2R_L1LOSS_SVC_DUAL, false, {6, 4, 2}},
	};
	for (const values_case &c : cases) {
		SCOPED_TRACE(c.name);
		owned_problem p = owned_problem::random(37, 6, c.classes, 12, 0.5, 1);
		// Beside more classes, a class of one instance: the fold that holds
		// it out never meets it.
		const bool lonely = c.classes.size() > 2;
		if (lonely)
			p.y[20] = 77;
		const parameter param = make_param(c.type, 1, 0.01);
		const int nr_fold = 4;
		const int nr_class = get_problem_labels(&p.prob, nullptr);
		std::vector<int> order(nr_class);
		get_problem_labels(&p.prob, order.data());
		const int width = c.probability ? nr_class : weight_columns(nr_class, c.type);

		const print_capture quiet;
		std::vector<int> target(p.prob.l), plain(p.prob.l);
		std::vector<double> values((size_t)p.prob.l * width);
		cross_validation_values(&p.prob, &param, nr_fold, c.probability, 3, 0,
		                        target.data(), values.data());
		cross_validation_seeded(&p.prob, &param, nr_fold, 3, plain.data());
		EXPECT_EQ(target, plain);

		if (lonely)
			EXPECT_TRUE(std::isnan(values[(size_t)20 * width + nr_class - 1]));
		else
			EXPECT_EQ(width, c.type == MCSVM_CS || c.probability ? 2 : 1);
		const fold_models folds = train_folds(p.prob, param, nr_fold, 3);
		for (int i = 0; i < p.prob.l; i++) {
			const model &m = *folds.models[folds.fold_of[i]];
			const std::vector<double> expected =
				expected_row(m, p.prob.x[i], order, c.probability, width);
			for (int k = 0; k < width; k++) {
				const double got = values[(size_t)i * width + k];
				if (std::isnan(expected[k]))
					EXPECT_TRUE(std::isnan(got))
						<< "instance " << i << " column " << k;
				else
					EXPECT_EQ(got, expected[k])
						<< "instance " << i << " column " << k;
			}
			EXPECT_EQ(target[i], predict(&m, p.prob.x[i])) << "instance " << i;
		}
	}
}

TEST(OutOfFold, ParallelEngineMatchesItsOwnLabelsForEveryThreadCount)
{
	const owned_problem p = owned_problem::random(60, 6, {1, 2, 3}, 4, 0.5, 1);
	const parameter param = make_param(L2R_L2LOSS_SVC_DUAL, 1, 0.1);
	const print_capture quiet;
	std::vector<int> plain(p.prob.l);
	cross_validation_parallel(&p.prob, &param, 5, 1, 2, plain.data());
	std::vector<double> first;
	for (const int n : {1, 3, 8}) {
		std::vector<int> target(p.prob.l);
		std::vector<double> values((size_t)p.prob.l * 3);
		cross_validation_values(&p.prob, &param, 5, 0, 1, n, target.data(), values.data());
		EXPECT_EQ(target, plain) << n;
		if (first.empty())
			first = values;
		EXPECT_EQ(values, first) << n;
	}
}

} // namespace
