// The folds of cross-validation: a shuffle of the instances cut into
// folds, and the training set of each.
#include "training/folds.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/random_order.h"

namespace {

// The instance numbers in a random order, l draws.
std::vector<int> shuffled_instances(int l, random_source &random)
{
	std::vector<int> perm(l);
	for (int i = 0; i < l; i++)
		perm[i] = i;
	shuffle_prefix(perm, l, random);
	return perm;
}

// Fold f covers positions start[f] to start[f + 1] - 1 of the permutation;
// the product is taken in 64 bits so that large problems cannot overflow it.
std::vector<int> fold_starts(int l, int nr_fold)
{
	std::vector<int> start(nr_fold + 1);
	for (int f = 0; f <= nr_fold; f++)
		start[f] = (int)((int64_t)f * l / nr_fold);
	return start;
}

// A fold count above the number of instances is leave-one-out: the folds
// of one instance each are those that the count's integer division would
// give, without the empty folds, whose models would predict nothing.  At
// least one fold keeps the division defined for any count.
int fold_count(int l, int nr_fold) { return std::max(1, std::min(nr_fold, l)); }

} // namespace

fold_split split_folds(const problem &prob, int nr_fold, random_source &random)
{
	fold_split split;
	split.perm = shuffled_instances(prob.l, random);
	split.start = fold_starts(prob.l, fold_count(prob.l, nr_fold));
	return split;
}

problem_owner fold_training_set(const problem &whole, const fold_split &split, int f)
{
	const int begin = split.start[f], end = split.start[f + 1];
	std::vector<int> y;
	std::vector<feature_node *> x;
	y.reserve(whole.l - (end - begin));
	x.reserve(whole.l - (end - begin));
	for (int j = 0; j < whole.l; j++)
		if (j < begin || j >= end) {
			y.push_back(whole.y[split.perm[j]]);
			x.push_back(whole.x[split.perm[j]]);
		}
	return problem_owner(std::move(y), std::move(x), whole.n, whole.bias);
}
