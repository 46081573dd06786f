// Cross-validation: the instances are shuffled into folds and every fold
// is predicted by a model trained on all the others.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "linear.h"
#include "random_order.h"

namespace {

// The instance numbers in an order drawn from the standard rand, l draws.
std::vector<int> shuffled_instances(int l)
{
	std::vector<int> perm(l);
	for (int i = 0; i < l; i++)
		perm[i] = i;
	shuffle_prefix(perm, l);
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

// Trains on every position outside [begin, end) of perm and predicts the
// instances inside it.  The sub-problem points to the caller's rows.
void predict_fold(const problem &prob, const parameter &param, const std::vector<int> &perm,
                  int begin, int end, int *target)
{
	std::vector<int> y;
	std::vector<feature_node *> x;
	y.reserve(prob.l - (end - begin));
	x.reserve(prob.l - (end - begin));
	for (int j = 0; j < prob.l; j++)
		if (j < begin || j >= end) {
			y.push_back(prob.y[perm[j]]);
			x.push_back(prob.x[perm[j]]);
		}
	const problem sub = {(int)y.size(), prob.n, y.data(), x.data(), prob.bias};

	model *fold_model = train(&sub, &param);
	for (int j = begin; j < end; j++)
		target[perm[j]] = predict(fold_model, prob.x[perm[j]]);
	free_and_destroy_model(&fold_model);
}

// A fold count above the number of instances is leave-one-out: the folds
// of one instance each are those that the count's integer division would
// give, without the empty folds, whose models would predict nothing.  At
// least one fold keeps the division defined for any count.
int fold_count(int l, int nr_fold) { return std::max(1, std::min(nr_fold, l)); }

} // namespace

void cross_validation(const problem *prob, const parameter *param, int nr_fold, int *target)
{
	const std::vector<int> perm = shuffled_instances(prob->l);
	const int folds = fold_count(prob->l, nr_fold);
	const std::vector<int> start = fold_starts(prob->l, folds);
	for (int f = 0; f < folds; f++)
		predict_fold(*prob, *param, perm, start[f], start[f + 1], target);
}
