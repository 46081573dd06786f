#include "instance_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "problem_limits.h"

instance_matrix::instance_matrix(const mxArray *matrix, bool by_column)
	: values_(mxGetPr(matrix)), ir_(mxGetIr(matrix)), jc_(mxGetJc(matrix)),
	  rows_(mxGetM(matrix)), columns_(mxGetN(matrix)), by_column_(by_column)
{}

bool instance_matrix::finite() const
{
	return std::all_of(values_, values_ + jc_[columns_],
	                   [](double v) { return std::isfinite(v); });
}

mwSize instance_matrix::longest_column() const
{
	mwSize most = 0;
	for (mwIndex i = 0; i < columns_; i++)
		most = std::max<mwSize>(most, jc_[i + 1] - jc_[i]);
	return most;
}

feature_node *instance_matrix::write_column(mwIndex i, int feature_count, double bias,
                                            feature_node *node) const
{
	// Row indices ascend within a column, so the features beyond
	// feature_count are the column's last.
	for (mwIndex k = jc_[i]; k < jc_[i + 1] && ir_[k] < (mwIndex)feature_count; k++, node++) {
		node->index = (int)ir_[k] + 1;
		node->value = values_[k];
	}
	if (bias >= 0) {
		node->index = feature_count + 1;
		node->value = bias;
		node++;
	}
	*node = {-1, 0};
	return node + 1;
}

void instance_matrix::read_rows(int feature_count, double bias, instance_rows &out,
                                thread_pool *pool) const
{
	size_t nodes;
	if (!row_block_nodes(nonzeros(), instances(), bias, nodes))
		throw std::bad_alloc();
	// The nodes are first touched by the threads that place them.
	out.nodes.reset(new feature_node[nodes]);
	out.x.resize(instances());
	if (!by_column_) {
		read_by_row(feature_count, bias, out, pool);
		return;
	}
	feature_node *node = out.nodes.get();
	for (mwIndex i = 0; i < columns_; i++) {
		out.x[i] = node;
		node = write_column(i, feature_count, bias, node);
	}
}

// Instance i is row i of the matrix.  The rows are cut into ranges, one
// per thread, whose entries are found in every column by bisection of its
// ascending row indices.  One pass over each range's entries counts the
// entries of each row, and a second places each entry into its row and
// ends the range's rows.  The columns are visited in order, so every row lists
// its features in increasing order, as a transposed copy would; the ranges
// only decide which thread places what.
void instance_matrix::read_by_row(int feature_count, double bias, instance_rows &out,
                                  thread_pool *pool) const
{
	const mwSize used_columns = std::min<mwSize>(columns_, (mwSize)feature_count);
	const size_t per_row = bias >= 0 ? 2 : 1;
	const int ranges = pool ? pool->threads() : 1;
	const auto range_start = [&](int r) { return (mwIndex)((uint64_t)rows_ * r / ranges); };
	// Calls place(j, k) for the entries k of column j in range r.
	const auto for_entries = [&](int r, const auto &place) {
		const mwIndex first = range_start(r), last = range_start(r + 1);
		for (mwIndex j = 0; j < used_columns; j++) {
			const mwIndex *begin = ir_ + jc_[j], *end = ir_ + jc_[j + 1];
			const mwIndex *from = std::lower_bound(begin, end, first);
			const mwIndex *to = std::lower_bound(from, end, last);
			for (const mwIndex *k = from; k < to; k++)
				place(j, (mwIndex)(k - ir_));
		}
	};
	// next[i] counts the entries of row i - 1, then becomes the start of
	// row i, then the next free node of row i.
	std::vector<size_t> next(rows_ + 1, 0);
	parallel_for(pool, ranges, [&](int r) {
		for_entries(r, [&](mwIndex, mwIndex k) { next[ir_[k] + 1]++; });
	});
	for (mwIndex i = 0; i < rows_; i++)
		next[i + 1] += next[i] + per_row;
	for (mwIndex i = 0; i < rows_; i++)
		out.x[i] = &out.nodes[next[i]];
	parallel_for(pool, ranges, [&](int r) {
		for_entries(r, [&](mwIndex j, mwIndex k) {
			feature_node &node = out.nodes[next[ir_[k]]++];
			node.index = (int)j + 1;
			node.value = values_[k];
		});
		for (mwIndex i = range_start(r); i < range_start(r + 1); i++) {
			feature_node *end = &out.nodes[next[i]];
			if (bias >= 0)
				*end++ = {feature_count + 1, bias};
			*end = {-1, 0};
		}
	});
}

const char non_finite_message[] = "Error: instance matrix must not hold NaN or Inf\n";
