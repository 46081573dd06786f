/*
 * Trains and scores over instance numbers of the whole data, while each process holds only the
 * rows of its own part. A training set is a list of such numbers that lay_out_blocks and
 * train_across turn into one model on every process; the held-out instances are then scored where
 * their rows are, and the counts are added up. The methods that train or sum are collective: every
 * process must call them in the same order with the same arguments, or the others wait forever.
 * search ties them together, from the first C to the final training on all the data.
 */
#include "fold_runs.h"

#include <mpi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "model_shape.h"
#include "solvers/sparse_row.h"
#include "training/train_across.h"
#include "training/train_driver.h"
#include "training_options.h"

namespace {

// values[0..count) carried through the processes in rank order, each
// adding its own part onto what the one before handed on, and then given
// to all: the sum in the order of one process that holds the whole data.
void pass_along(double *values, size_t count, const std::function<void(double *)> &add_own)
{
	// Floating-point sums depend on their order, so a plain MPI sum could round differently. With
	// three processes, 0 adds to its initial values, 1 and 2 add in turn, and 2 broadcasts the
	// total. The initial values of later ranks are overwritten by the receive.
	int rank, P;
	MPI_Comm_rank(MPI_COMM_WORLD, &rank);
	MPI_Comm_size(MPI_COMM_WORLD, &P);
	if (rank > 0)
		MPI_Recv(values, (int)count, MPI_DOUBLE, rank - 1, 0, MPI_COMM_WORLD,
		         MPI_STATUS_IGNORE);
	add_own(values);
	if (rank + 1 < P)
		MPI_Send(values, (int)count, MPI_DOUBLE, rank + 1, 0, MPI_COMM_WORLD);
	MPI_Bcast(values, (int)count, MPI_DOUBLE, P - 1, MPI_COMM_WORLD);
}

} // namespace

std::vector<int> fold_runs::whole() const
{
	std::vector<int> order(index_.count());
	for (int i = 0; i < index_.count(); i++)
		order[i] = i;
	return order;
}

model_ptr fold_runs::train(const parameter &param, const std::vector<int> &order) const
{
	// blocks must stay alive during the training, which works on the problem it holds.
	const block_part blocks = lay_out_blocks(processes_, index_, part_, order);
	return model_ptr(train_across(&blocks.prob(), &param, blocks.group));
}

fold_split fold_runs::split(int nr_fold, int l) const
{
	// The shuffle of l instances, drawn as linear-fit draws it.
	problem whole{};
	// Only the count is filled in, and the generator is seeded anew on each call, so equal
	// arguments give equal folds on every process without a message.
	whole.l = l;
	random_source random(training_seed);
	return split_folds(whole, nr_fold, random);
}

search_step fold_runs::run_folds(const parameter &param, const fold_split &split,
                                 const fold_points *from, fold_points *to,
                                 const std::vector<int> *members, std::vector<char> *right) const
{
	// With members, l is the size of the sample, not of the whole data.
	const int l = (int)split.perm.size();
	const auto instance = [members](int p) { return members ? (*members)[p] : p; };
	const int64_t own = index_.first[processes_.rank];
	int64_t correct = 0;
	std::atomic<long> passes{0};
	for (int f = 0; f < split.count(); f++) {
		const int begin = split.start[f], end = split.start[f + 1];
		std::vector<int> order;
		// The training set keeps the shuffled order with the fold cut out: for start 2 and end 4
		// of 10 positions, it is 0, 1 and 4 to 9.
		for (int j = 0; j < l; j++)
			if (j < begin || j >= end)
				order.push_back(instance(split.perm[j]));
		const block_part blocks = lay_out_blocks(processes_, index_, part_, order);
		training_point point;
		point.passes = &passes;
		// The end point is sized before its address is taken, with one column per weight vector of
		// this fold's own labels. from is consulted only when to is given.
		if (to) {
			const int columns =
				weight_columns((int)blocks.group.labels.size(), param.solver_type);
			(*to)[f].resize((size_t)part_.n * (size_t)columns);
			point.start = from ? (*from)[f].data() : nullptr;
			point.end = (*to)[f].data();
		}
		const model_ptr m(train_across(&blocks.prob(), &param, blocks.group, &point));
		for (int j = begin; j < end; j++) {
			// Just the process that holds the row scores it, so each held-out instance counts
			// once. If own is 100, instance 130 is local row 30; the ownership test must precede
			// that access.
			const int g = instance(split.perm[j]);
			if (index_.part_of(g) == processes_.rank &&
			    predict(m.get(), part_.x[g - own]) == part_.y[g - own]) {
				correct++;
				if (right)
					(*right)[split.perm[j]] = 1;
			}
		}
	}
	MPI_Allreduce(MPI_IN_PLACE, &correct, 1, MPI_INT64_T, MPI_SUM, MPI_COMM_WORLD);
	// right is indexed by position in the split and must already hold l entries. At most one
	// process marks a position, so the bitwise OR merges the marks.
	if (right)
		MPI_Allreduce(MPI_IN_PLACE, right->data(), l, MPI_BYTE, MPI_BOR, MPI_COMM_WORLD);
	return {param.C, 100.0 * (double)correct / l, passes};
}

double fold_runs::cross_validate(const parameter &param, int nr_fold) const
{
	return run_folds(param, split(nr_fold, index_.count()), nullptr, nullptr).accuracy;
}

double fold_runs::derived_start(int solver_type) const
{
	// As for one process: for each class against the rest, v sums
	// slope y_i x_i in instance order and the C of no change is
	// 1 / max_i |x_i . v|.
	const std::vector<int> labels = first_appearance(index_.y.data(), index_.y.size());
	const double slope = loss_slope(solver_type);
	double flat = INFINITY;
	// With two classes one round is enough: swapping them only flips the sign of v, and the
	// absolute value below hides that.
	for (size_t k = 0; k < (labels.size() == 2 ? 1 : labels.size()); k++) {
		std::vector<double> v(part_.n, 0.0);
		pass_along(v.data(), v.size(), [&](double *sum) {
			for (int i = 0; i < part_.l; i++)
				sparse_axpy(part_.y[i] == labels[k] ? slope : -slope, part_.x[i],
				            sum);
		});
		// A maximum does not depend on order, so a plain reduction serves here. A process without
		// rows contributes 0.
		double largest = 0;
		for (int i = 0; i < part_.l; i++)
			largest = std::max(largest, std::fabs(sparse_dot(v.data(), part_.x[i])));
		MPI_Allreduce(MPI_IN_PLACE, &largest, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
		// The smallest C over the classes wins: largest values of 4 and 10 give 0.25 and 0.1, so
		// 0.1 stays. A largest of 0 gives infinity and changes nothing.
		flat = std::min(flat, 1 / largest);
	}
	return rounded_start(flat);
}

model_ptr fold_runs::search(const parameter &param, int nr_fold, bool C_given) const
{
	if (first_appearance(index_.y.data(), index_.y.size()).size() < 2)
		return nullptr;
	// Cut once for the whole search, so every C is judged on the same folds and a kept point
	// belongs to the same training set at the next C.
	const fold_split folds = split(nr_fold, index_.count());
	const step_runner run = [&](double C, const fold_points *from, fold_points &to) {
		parameter at_C = param;
		at_C.C = C;
		to.resize(folds.count());
		return run_folds(at_C, folds, from, &to);
	};
	// These folds number positions within the sample; run_folds gets sample as members to
	// translate them into instances.
	const std::vector<int> sample = search_sample(index_.count());
	const fold_split sample_folds = split(nr_fold, (int)sample.size());
	const sample_runner on_sample = [&](double C, const fold_points *from, fold_points &to,
	                                    std::vector<char> &right) {
		parameter at_C = param;
		at_C.C = C;
		to.resize(sample_folds.count());
		return run_folds(at_C, sample_folds, from, &to, &sample, &right);
	};
	// Each step trains across all processes, so all must try the same values of C; they do so from
	// accuracies already summed over the job.
	std::vector<search_step> steps =
		cheaper_search(run, on_sample, index_.y, false,
	                       C_given ? param.C : derived_start(param.solver_type));
	const search_step best = best_in_order_of_C(steps);
	if (processes_.rank == 0)
		for (const search_step &s : steps)
			printf("C = %g Cross Validation Accuracy = %g%%\n", s.C, s.accuracy);
	if (processes_.rank == 0)
		printf("Best C = %g Cross Validation Accuracy = %g%%\n", best.C, best.accuracy);
	// Outside the rank test, since the final training needs every process. It takes no start from
	// the folds' points.
	parameter at_best = param;
	at_best.C = best.C;
	return train(at_best, whole());
}
