// The parallel engine's passes over long columns: bundles of a few
// columns, fixed by their entry count, step together.  The instances are
// cut into blocks fixed by the data; every column of a bundle sums its
// derivatives block by block from the same state, the sums added in block
// order, and takes its one-variable Newton step; then one line search
// halves the joint step until the objective decreases enough (a parallel
// coordinate descent Newton method), its loss changes summed the same way.
// The accepted step moves each block's scores in the next batch.  Two
// batches a bundle, and the same bits for every thread count.
#ifndef L1R_BUNDLES_H
#define L1R_BUNDLES_H

#include <functional>
#include <vector>

#include "engine/thread_pool.h"
#include "solvers/coordinate_descent.h"
#include "solvers/l1r_loss.h"

class l1r_bundles {
public:
	// Whether bundles suit these columns: their typical column is long.
	static bool suited(const problem &cols);

	l1r_bundles(l1r_loss &loss, thread_pool &pool);

	// The end of the bundle of the active columns from position begin on:
	// at least a fixed number of entries, or all that are left.
	int bundle_end(const active_set &order, int begin) const;

	// What a column's visit gives from its derivatives: its violation
	// (negative to set it aside) and its Newton step d (0 for none).
	using column_visit = std::function<double(int j, const l1r_derivatives &der, double &d)>;

	// Visits the columns from the same state, then moves w along their
	// joint step, halved until the objective decreases enough.  Returns the
	// violation of each column.
	std::vector<double> step(const std::vector<int> &columns, double *w,
	                         const column_visit &visit);
	// Moves the scores by the last accepted step, before they are read on
	// the calling thread.
	void settle();

private:
	// Calls work(b) for every block; with move_first, after the last
	// accepted step moved that block's scores and the step was cleared.
	void for_each_block(const std::function<void(int)> &work, bool move_first = true);
	void move_block(int b);
	void spread(const std::vector<int> &columns, const std::vector<double> &d, int b);
	const feature_node *entry(int j, int b) const;

	l1r_loss &loss_;
	thread_pool &pool_;
	const problem &cols_;
	std::vector<int> first_;                // j * (blocks + 1) + b: first entry of block b
	std::vector<double> dz_;                // the joint step's change of each score
	std::vector<std::vector<int>> touched_; // of each block, the instances it changes
	std::vector<unsigned char> is_touched_;
	std::vector<double> partials_;
	double accepted_ = 0; // the share of dz_ the scores have yet to move by
};

#endif
