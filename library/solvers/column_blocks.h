// The parallel engine's coordinate steps on long columns.  The instances
// are cut into a fixed number of blocks of about equal non-zero counts, so
// that a column with many entries is also cut into blocks: the sums of its
// coordinate step are formed block by block on the pool and added in block
// order, and its accepted step moves each block's cached scores on the
// thread that owns the block, deferred into the next batch.  The blocks
// and which columns are split depend on the data only, so the results have
// the same bits for every thread count.  Short columns step on the calling
// thread, where a batch would cost more than their work, and so do all
// columns of data whose long columns hold less than half of its entries.
#ifndef COLUMN_BLOCKS_H
#define COLUMN_BLOCKS_H

#include <functional>
#include <vector>

#include "engine/thread_pool.h"
#include "linear.h"

class column_blocks {
public:
	// Moves the cached scores of the entries [begin, end) of a column by
	// the step d of its weight.
	using apply_fn =
		std::function<void(const feature_node *begin, const feature_node *end, double d)>;
	// Adds into sums the terms of the entries [begin, end) of a column.
	using partial_fn = std::function<void(const feature_node *begin, const feature_node *end,
	                                      double *sums)>;

	// Without a pool (the serial engine) no column is split.
	column_blocks(const problem &cols, thread_pool *pool, apply_fn apply);

	// Whether the steps of column j run block by block on the pool.
	bool split(int j) const { return slot_.empty() ? false : slot_[j] >= 0; }
	// sums[0..width) <- the sums over the blocks, in block order, of the
	// partial sums of column j's entries in each block (from zeros); the
	// deferred step, if any, moves the scores first.  Column j is split.
	void sum(int j, int width, double *sums, const partial_fn &partial);
	// sums[0..width) (zeros on entry) <- the partial sums of column j's
	// entries: block by block as sum forms them where the column is split,
	// else over the whole column on the calling thread (end null), the
	// deferred step applied first either way.
	template <class Partial> void sum_column(int j, int width, double *sums, Partial partial)
	{
		if (split(j))
			sum(j, width, sums, partial);
		else {
			settle();
			partial(cols_.x[j], nullptr, sums);
		}
	}
	// Defers the step d of the split column j into the next batch; the
	// scores read before then are those without it.
	void defer(int j, double d);
	// The change of the loss over the entries [begin, end) of a column
	// when its weight moves by a trial step.
	using change_fn = std::function<double(const feature_node *begin, const feature_node *end)>;
	// Whether the trial step d of the split column j is accepted, then
	// deferred: when bounded (a bound on the change already shows the
	// decrease), or else when rest plus the change, summed over the blocks,
	// is not positive.
	bool try_step(int j, double d, bool bounded, double rest, const change_fn &change);
	// Applies the deferred step now, before the scores are read on the
	// calling thread.
	void settle();

private:
	struct step {
		int j = -1; // none deferred
		double d = 0;
	};
	// Calls work(b) for every block on the pool.
	void for_each_block(const std::function<void(int)> &work) const;
	const feature_node *entry(int j, int b) const;
	// Applies s to the entries of its column in block b.
	void apply_in_block(const step &s, int b) const;

	const problem &cols_;
	thread_pool *pool_;
	apply_fn apply_;
	int blocks_ = 0;
	std::vector<int> slot_;        // of each column, -1 if not split
	std::vector<int> first_;       // slot * (blocks + 1) + b: first entry of block b
	std::vector<double> partials_; // block * width + k
	step deferred_;
};

#endif
