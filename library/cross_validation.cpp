// Cross-validation: the instances are shuffled into folds and every fold
// is predicted by a model trained on all the others.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "linear.h"
#include "model_ptr.h"
#include "random_order.h"
#include "train_driver.h"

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

// Trains on every position outside [begin, end) of perm and predicts the
// instances inside it.  The sub-problem points to the caller's rows.
void predict_fold(const problem &prob, const parameter &param, const std::vector<int> &perm,
                  int begin, int end, const engine &e, int *target)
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

	const model_ptr fold_model(train_with_solvers(&sub, &param, library_solvers, e));
	for (int j = begin; j < end; j++)
		target[perm[j]] = predict(fold_model.get(), prob.x[perm[j]]);
}

// A fold count above the number of instances is leave-one-out: the folds
// of one instance each are those that the count's integer division would
// give, without the empty folds, whose models would predict nothing.  At
// least one fold keeps the division defined for any count.
int fold_count(int l, int nr_fold) { return std::max(1, std::min(nr_fold, l)); }

// The folds run as the engine's tasks, each training with the engine of
// its fold: in order on one stream in the serial engine, side by side with
// streams of their own in the parallel engine.
void cross_validate(const problem &prob, const parameter &param, int nr_fold, engine e, int *target)
{
	const std::vector<int> perm = shuffled_instances(prob.l, e.call_random());
	const int folds = fold_count(prob.l, nr_fold);
	const std::vector<int> start = fold_starts(prob.l, folds);
	e.run_tasks(folds, [&](int f, task_context &task) {
		predict_fold(prob, param, perm, start[f], start[f + 1], e.for_fold(f, task.out),
		             target);
	});
}

} // namespace

void cross_validation(const problem *prob, const parameter *param, int nr_fold, int *target)
{
	random_source random = random_source::process_rand();
	report out(vordane_print_string);
	cross_validate(*prob, *param, nr_fold, engine::serial(random, out), target);
}

void cross_validation_seeded(const problem *prob, const parameter *param, int nr_fold,
                             unsigned seed, int *target)
{
	random_source random(seed);
	report out(vordane_print_string);
	cross_validate(*prob, *param, nr_fold, engine::serial(random, out), target);
}

void cross_validation_parallel(const problem *prob, const parameter *param, int nr_fold,
                               unsigned seed, int nr_thread, int *target)
{
	thread_pool pool(nr_thread);
	report out(vordane_print_string);
	cross_validate(*prob, *param, nr_fold, engine::parallel(pool, seed, out), target);
}
