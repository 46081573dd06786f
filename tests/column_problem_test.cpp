// The column problem built from the rows of a training set.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fixtures.h"
#include "solvers/column_problem.h"

namespace {

// The column problem of a row problem, as the training driver builds it.
struct columns : column_problem {
	explicit columns(const problem &rows) : column_problem(rows) {}

	// (instance number, value) pairs of column j.
	std::vector<std::pair<int, double>> list(int j) const
	{
		std::vector<std::pair<int, double>> entries;
		for (const feature_node *x = prob().x[j]; x->index != -1; x++)
			entries.push_back({x->index, x->value});
		return entries;
	}
};

TEST(ColumnProblem, ListsEachColumnByOneBasedInstanceNumberInOneBlock)
{
	// Feature 2 occurs nowhere and instance 2 has no feature; with bias 0.5
	// every row ends with the bias node of feature 5.
	const owned_problem rows({{1, 0, 0, 2}, {}, {0, 0, 3}, {4, 0, 0, 5}}, {2, -1, 7, 2}, 0.5);
	const columns col(rows.prob);

	ASSERT_EQ(col.prob().l, 4);
	ASSERT_EQ(col.prob().n, 5);
	EXPECT_EQ(std::vector<int>(col.prob().y, col.prob().y + 4),
	          (std::vector<int>{2, -1, 7, 2}));
	const std::vector<std::vector<std::pair<int, double>>> expected = {
		{{1, 1.0}, {4, 4.0}},
		{},
		{{3, 3.0}},
		{{1, 2.0}, {4, 5.0}},
		{{1, 0.5}, {2, 0.5}, {3, 0.5}, {4, 0.5}},
	};
	const feature_node *next = col.prob().x[0]; // columns lie back to back
	for (int j = 0; j < 5; j++) {
		EXPECT_EQ(col.list(j), expected[j]) << "column " << j;
		EXPECT_EQ(col.prob().x[j], next) << "column " << j;
		next = col.prob().x[j] + expected[j].size() + 1;
	}
}

TEST(ColumnProblem, ColumnsGiveBackTheRowsInInstanceOrder)
{
	const owned_problem rows = owned_problem::random(30, 7, {1, 2, 3}, 11, 0.4, 1);
	const columns col(rows.prob);

	std::vector<std::vector<std::pair<int, double>>> rebuilt(30);
	for (int j = 0; j < col.prob().n; j++) {
		int previous = 0;
		for (const auto &[instance, value] : col.list(j)) {
			EXPECT_GT(instance, previous) << "column " << j;
			previous = instance;
			rebuilt[instance - 1].push_back({j + 1, value});
		}
	}
	for (int i = 0; i < 30; i++) {
		std::vector<std::pair<int, double>> original;
		for (const feature_node *x = rows.prob.x[i]; x->index != -1; x++)
			original.push_back({x->index, x->value});
		EXPECT_EQ(rebuilt[i], original) << "row " << i;
	}
}

TEST(ColumnProblem, WithoutFeaturesCopiesTheLabels)
{
	const owned_problem rows({{}, {}, {}}, {5, 6, 5});
	const columns col(rows.prob);

	EXPECT_EQ(col.prob().l, 3);
	EXPECT_EQ(col.prob().n, 0);
	EXPECT_EQ(std::vector<int>(col.prob().y, col.prob().y + 3), (std::vector<int>{5, 6, 5}));
}

} // namespace
