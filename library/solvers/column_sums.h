// The sums of the trust-region objectives over the instances, formed
// feature by feature from the columns of the data instead of block by
// block from its rows, with the same bits.
//
// Over the rows, each block of instances adds its terms a_i x_i into an
// n-vector of its own, and the block vectors are then added in block
// order: a block's work must be large next to n, so that data with many
// features and few non-zeros has few blocks, and few threads to run them.
// Over the columns, entry j of the same sum is the column's terms a_i x_ij
// added in instance order within each block, and the blocks' sums then
// in block order, exactly the additions the rows make for it: so the
// columns can be shared out over any number of threads, in any pieces,
// with no vector left to add.  The products with the rows (x_i . v) are
// independent of each other and are shared out the same way.
#ifndef COLUMN_SUMS_H
#define COLUMN_SUMS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/stop_flag.h"
#include "engine/thread_pool.h"
#include "linear.h"

// Whether the parallel engine forms the sums of its sub-problems over the
// columns: where their blocks, all sub-problems side by side, are fewer
// than the pool's threads, the rows leave threads idle.  Either way the
// sums have the same bits.
bool sums_by_columns(const std::vector<int> &starts, int subproblems, const thread_pool *pool);

// The instances of a row problem listed by feature, formed on a pool once
// for every sub-problem of a training call, and cut into pieces of about
// equal work for the pool's threads.
class feature_columns {
public:
	// before: the non-zeros before each row, then in all (see
	// nonzeros_before); pool null forms it on the calling thread.
	feature_columns(const problem &rows, const std::vector<int64_t> &before, thread_pool *pool);

private:
	friend class column_sums;

	// The copy, filled by parts of the rows on the pool.
	void fill(const problem &rows, const std::vector<int64_t> &before, thread_pool *pool);

	// Column j holds entries start_[j] to start_[j + 1] - 1, in instance
	// order: instance_ (0-based) and value_.
	std::vector<int64_t> start_;
	std::vector<int> instance_;
	std::vector<double> value_;
	std::vector<int> row_pieces_;    // first instance of each piece, then l
	std::vector<int> column_pieces_; // first feature of each piece, then n
};

class column_sums {
public:
	// The sums of the blocks of instances starts (see block_starts), over
	// columns; stop, when not null, is polled before every piece of work.
	column_sums(const feature_columns &columns, std::vector<int> starts, thread_pool *pool,
	            stop_flag *stop);

	// Calls work(i) for every instance, spread over the pool.
	void for_each_instance(const std::function<void(int)> &work) const;
	// out[j] <- the sum of a_i x_ij over the instances, as the blocks of
	// rows add it; with c and d not null, also d[j] <- that of c_i x_ij^2.
	void transpose(const double *a, const double *c, double *out, double *d) const;

private:
	const feature_columns &columns_;
	std::vector<int> starts_;
	thread_pool *pool_;
	stop_flag *stop_;
};

#endif
