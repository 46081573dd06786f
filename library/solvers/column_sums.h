// The parallel engine's sums of the trust-region objectives on problems
// too small to cut into many blocks of rows.  A block's vector sum is a
// dense vector of every feature, so the blocks of rows must be large
// (see block_starts), and a small problem gets few of them.  Here the
// sums over instances instead run by columns: each weight's sum over its
// column's instances is taken whole on one thread, in instance order, and
// the per-instance work runs on pieces of the rows.  Each entry then gets
// the same terms in the same order as in the serial engine's one pass
// over the rows, so the sums have the serial engine's bits for every
// thread count, and no vector of partial sums is ever added.
#ifndef COLUMN_SUMS_H
#define COLUMN_SUMS_H

#include <vector>

#include "engine/parallel_for.h"
#include "linear.h"
#include "solvers/column_problem.h"

class column_sums {
public:
	// The columns of rows and the pieces of both.
	explicit column_sums(const problem &rows);
	column_sums(const column_sums &) = delete;
	column_sums &operator=(const column_sums &) = delete;

	// Whether the parallel engine sums the trust-region objectives by
	// columns, given the blocks that block_starts cuts the rows into: when
	// they are fewer than the threads of a small machine.  The choice
	// depends on the data alone.
	static bool pays(const std::vector<int> &row_blocks);

	// Calls work(first, last) for pieces [first, last) of the instances,
	// side by side on pool (in order on the calling thread when it is
	// null).
	template <class Work> void for_each_piece(thread_pool *pool, const Work &work) const
	{
		parallel_for(pool, (int)row_starts_.size() - 1,
		             [&](int p) { work(row_starts_[p], row_starts_[p + 1]); });
	}

	// out[i] <- x_i . v for i in [first, last), each summed as sparse_dot
	// does.
	void row_products(int first, int last, const double *v, double *out) const;

	// out[j] <- the sum over instances i of a[i] x_ij, from 0 in instance
	// order: the bits of adding a[i] x_i into out row after row.
	void transpose_times(thread_pool *pool, const double *a, double *out) const;

private:
	feature_node *const *rows_;
	column_problem columns_;
	std::vector<int> row_starts_;    // the pieces of the instances
	std::vector<int> column_starts_; // the pieces of the features
};

#endif
