// The folds of cross-validation: the instances in a random order, cut
// into folds of sizes that differ by at most one, and the training set of
// each fold, every instance outside it.
#ifndef FOLDS_H
#define FOLDS_H

#include <vector>

#include "engine/random_source.h"
#include "linear.h"
#include "problem_owner.h"

struct fold_split {
	std::vector<int> perm;  // the instance numbers, shuffled
	std::vector<int> start; // fold f holds positions start[f] to start[f + 1] - 1 of perm

	int count() const { return (int)start.size() - 1; }
};

// Draws the l shuffle's numbers from random, then cuts it into nr_fold
// folds; a count above l is leave-one-out (see fold_count).
fold_split split_folds(const problem &prob, int nr_fold, random_source &random);

// The rows and labels of every instance outside fold f, in the order of
// the shuffle; the rows are the problem's own, not copies.
problem_owner fold_training_set(const problem &whole, const fold_split &split, int f);

#endif
