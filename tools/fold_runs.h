// Training, cross-validation and the search for C of linear-fit across the
// processes of an MPI job.  Each training set, the whole data or the
// instances outside a fold, is laid out in the parallel engine's blocks
// (see block_layout.h) and trained across every process; the folds are
// cut by linear-fit's rule over the instance order of the whole data
// (process 0's part first), so the accuracies, the path of the search and
// the models are those of linear-fit -n N.
#ifndef FOLD_RUNS_H
#define FOLD_RUNS_H

#include <vector>

#include "block_layout.h"
#include "linear.h"
#include "model_ptr.h"
#include "mpi_part.h"
#include "training/cost_search.h"
#include "training/folds.h"

class fold_runs {
public:
	// part: this process's part of the instances of index.
	fold_runs(const job &processes, const instance_index &index, const problem &part)
		: processes_(processes), index_(index), part_(part)
	{}

	// Every instance of the whole data, in file order.
	std::vector<int> whole() const;
	// The model of the training set whose instances are, in its order,
	// the instances order of the whole data, on every process.
	model_ptr train(const parameter &param, const std::vector<int> &order) const;
	// The accuracy, in percent, of nr_fold-fold cross-validation.
	double cross_validate(const parameter &param, int nr_fold) const;
	// The search of linear-fit -C from param.C when C_given, else from the
	// C that the data gives; process 0 prints its path and the best C.
	// The model trained at the best C, or null for fewer than two classes.
	model_ptr search(const parameter &param, int nr_fold, bool C_given) const;

private:
	// The folds of l instances.
	fold_split split(int nr_fold, int l) const;
	// The cross-validation at param.C on split, each fold's weights from
	// its point of from (null: cold) into its point of to (null: kept
	// nowhere).  The positions of split are instances of the whole data,
	// or the instances of members at them; right, when not null, gains a
	// 1 at each position whose out-of-fold label is its own.
	search_step run_folds(const parameter &param, const fold_split &split,
	                      const fold_points *from, fold_points *to,
	                      const std::vector<int> *members = nullptr,
	                      std::vector<char> *right = nullptr) const;
	// The derived start of the search, as the library derives it from the
	// whole data.
	double derived_start(int solver_type) const;

	const job &processes_;
	const instance_index &index_;
	const problem &part_;
};

#endif
