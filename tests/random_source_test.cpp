// The library's own random source against the C library's rand, and the
// seeded entries against srand followed by the plain ones.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "engine/random_source.h"
#include "fixtures.h"

namespace {

#ifdef __GLIBC__
TEST(RandomSource, GivesTheNumbersOfRandAfterSrand)
{
	for (const unsigned seed : {0u, 1u, 2u, 12345u, 2147483647u, 2147483648u, UINT_MAX}) {
		SCOPED_TRACE("seed " + std::to_string(seed));
		random_source own(seed);
		srand(seed);
		for (int k = 0; k < 100000; k++)
			ASSERT_EQ(own.next(), rand()) << "draw " << k;
	}
}
#endif

TEST(RandomSource, ProcessSourceDrawsFromRand)
{
	srand(3);
	const int first = rand(), second = rand();
	srand(3);
	random_source process = random_source::process_rand();
	EXPECT_EQ(process.next(), first);
	EXPECT_EQ(process.next(), second);
}

TEST(RandomSource, TaskSeedsDifferByPosition)
{
	std::vector<unsigned> seeds;
	for (int fold = -1; fold < 10; fold++)
		for (int k = -1; k < 40; k++)
			seeds.push_back(task_seed(1, fold, k));
	seeds.push_back(task_seed(2, -1, -1));
	std::vector<unsigned> sorted = seeds;
	std::sort(sorted.begin(), sorted.end());
	EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
	EXPECT_EQ(task_seed(1, 3, 7), seeds[4 * 41 + 8]); // a fixed rule
}

// The seeded entries give what srand(seed) and the plain entries give, on
// glibc, and leave the caller's rand stream where it was everywhere.
TEST(SeededEntries, MatchSrandAndLeaveRandAlone)
{
	const owned_problem p = owned_problem::random(60, 8, {3, 1, 2}, 11);
	for (int type = L2R_LR; type <= L1R_LR; type++) {
		SCOPED_TRACE("solver " + std::to_string(type));
		const parameter param = make_param(type, 1, 0.01);
		const trained reference(p.prob, param, 7);
		std::vector<int> reference_target(p.prob.l);
		srand(7);
		{
			const print_capture quiet;
			cross_validation(&p.prob, &param, 3, reference_target.data());
		}

		srand(99);
		const int expected_draw = rand();
		srand(99);
		const print_capture capture;
		const model_ptr m(train_seeded(&p.prob, &param, 7));
		const std::string text = print_capture::text();
		std::vector<int> target(p.prob.l);
		cross_validation_seeded(&p.prob, &param, 3, 7, target.data());
		EXPECT_EQ(rand(), expected_draw);
#ifdef __GLIBC__
		EXPECT_EQ(text, reference.text);
		EXPECT_EQ(std::vector<double>(m->w, m->w + reference.weights().size()),
		          reference.weights());
		EXPECT_EQ(target, reference_target);
#endif
	}
}

} // namespace
