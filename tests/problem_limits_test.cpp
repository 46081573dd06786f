// The size arithmetic of a problem's records at its edges.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "problem_limits.h"

namespace {

// Checks the last accepted and the first refused value around each limit: features stop one short
// of INT_MAX, because the bias may add one more, while instances may reach it.
TEST(ProblemLimits, CountsFitTheirIntsWithRoomForTheBiasFeature)
{
	EXPECT_TRUE(features_fit((size_t)INT_MAX - 1));
	EXPECT_FALSE(features_fit((size_t)INT_MAX));
	EXPECT_TRUE(instances_fit((size_t)INT_MAX));
	EXPECT_FALSE(instances_fit((size_t)INT_MAX + 1));
	EXPECT_FALSE(instances_fit(SIZE_MAX));
}

TEST(ProblemLimits, RowBlockCountsEveryNodeUpToTheEndOfSizeT)
{
	// Each row adds one node to its non-zeros, and a second one when the bias is not negative: 5
	// non-zeros in 2 rows with bias 1 make 5 + 2 + 2 = 9.
	const struct {
		size_t nonzeros, instances;
		double bias;
		bool fits;
		size_t nodes;
	} cases[] = {
		{0, 0, -1, true, 0},
		{0, 3, -1, true, 3},
		{0, 3, 0, true, 6},
		{5, 2, 1, true, 9},
		// Beyond 32 bits of non-zeros, as the records allow.
		{(size_t)INT_MAX + 10, 4, -1, true, (size_t)INT_MAX + 14},
		{SIZE_MAX - 4, 4, -1, true, SIZE_MAX},
		{SIZE_MAX - 4, 5, -1, false, 0},
		{SIZE_MAX - 8, 4, 0, true, SIZE_MAX},
		{SIZE_MAX - 8, 5, 0, false, 0},
		{0, SIZE_MAX / 2 + 1, 0, false, 0},
		{SIZE_MAX, 0, 0, true, SIZE_MAX},
		{SIZE_MAX, 1, -1, false, 0},
	};
	for (const auto &c : cases) {
		size_t nodes = 0;
		EXPECT_EQ(row_block_nodes(c.nonzeros, c.instances, c.bias, nodes), c.fits)
			<< c.nonzeros << " " << c.instances << " " << c.bias;
		// The count is compared only when it fits; the 0 in the refused cases is a filler.
		if (c.fits) {
			EXPECT_EQ(nodes, c.nodes) << c.nonzeros << " " << c.instances;
		}
	}
}

} // namespace
