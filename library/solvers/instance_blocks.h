// The instances of a problem cut into consecutive blocks for the sums that
// the trust-region objectives form over them.  In the serial engine there
// is one block, summed in instance order.  In the parallel engine the
// number of blocks is fixed by the data alone; the blocks are summed on
// the pool and their sums added in block order, so the result has the same
// bits for every thread count.  When the instances are spread over
// processes, each process holds consecutive blocks of the whole data and
// a hook adds the blocks of all of them in the same block order, so the
// result has the same bits for every process count too.
#ifndef INSTANCE_BLOCKS_H
#define INSTANCE_BLOCKS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/parallel_for.h"
#include "engine/stop_flag.h"
#include "linear.h"

// The first instance of each block and, last, prob.l: one block for the
// serial engine.  For the parallel engine, blocks of about equal non-zero
// count, as many as the data allows with at least
// max(min_block_entries, 4 n) non-zeros each, at most 64.  The lower
// bound keeps a block's work well above the cost of handing it out and of
// adding its n-vector sums in.
std::vector<int> block_starts(const problem &prob, bool parallel);

// The non-zeros of a row, the bias node included.
int64_t row_length(const feature_node *x);

// The non-zeros before each row of prob and, last, in all.
std::vector<int64_t> nonzeros_before(const problem &prob);

// The parallel engine's blocks of instances whose non-zero counts, in
// order, have the prefix sums before (before[0] = 0, one entry more than
// there are instances), for n features: at least max(least, 4 n)
// non-zeros each.  A smaller least than block_starts' suits sums that run
// many times over the same few rows.
std::vector<int> nonzero_blocks(const std::vector<int64_t> &before, int n,
                                int64_t least = min_block_entries);

// The first of each of at most shares pieces of about equal entries, then
// the count of lists, for lists whose entries, in order, have the prefix
// sums before (before[0] = 0); at least one piece, none empty but where
// there are no entries.
std::vector<int> equal_shares(const std::vector<int64_t> &before, int64_t shares);

// The sum of one vector per block over the blocks of every process that
// shares one training run, in block order, with the same bits on every
// process, so that every process takes the same steps.  This process's
// blocks, of count entries each, are the first in values and the other
// blocks - 1 one after the other in rest; values receives the sum.
// Every process calls it at the same points with the same count.
using process_sum =
	std::function<void(double *values, const double *rest, int blocks, size_t count)>;

class instance_blocks {
public:
	// starts as block_starts gives them; pool null runs every block on the
	// calling thread.  across, when not null, adds the blocks of every
	// process instead; this process may hold none.  stop, when not null,
	// is polled before every block.
	instance_blocks(std::vector<int> starts, int n, thread_pool *pool,
	                const process_sum *across = nullptr, stop_flag *stop = nullptr);

	// Cuts the same instances anew, at starts; the vectors are kept.
	void recut(std::vector<int> starts) { starts_ = std::move(starts); }

	int count() const { return (int)starts_.size() - 1; }
	int begin(int b) const { return starts_[b]; }
	int end(int b) const { return starts_[b + 1]; }

	// Calls work(b) for every block.
	void for_each(const std::function<void(int)> &work) const;
	// The sum over blocks of partial(b), in block order.
	double sum(const std::function<double(int)> &partial) const;
	// out[0..n) <- the sum over blocks of the vectors partial(b, v) writes
	// into v (every entry), in block order; block 0 writes into out.
	void sum_vectors(double *out, const std::function<void(int, double *)> &partial);
	// The same for vectors of width entries.
	void sum_vectors(double *out, size_t width,
	                 const std::function<void(int, double *)> &partial);

private:
	void add_partials(double *out, size_t width);

	std::vector<int> starts_;
	int n_;
	thread_pool *pool_;
	const process_sum *across_; // null: the instances of one process
	stop_flag *stop_;           // null: the call never stops
	// The vectors of blocks 1, 2, ..., grown to the widest at the first sum
	// of vectors: none where the sums run over the columns.
	std::vector<double> partials_;
};

#endif
