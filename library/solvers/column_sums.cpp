#include "solvers/column_sums.h"

#include <algorithm>
#include <cstdint>

#include "solvers/sparse_row.h"

namespace {

// The fewest non-zeros of a piece: some 10 microseconds of work, well
// above the cost of handing it to a thread.
const int64_t min_piece_entries = 1 << 13;
const int64_t max_pieces = 64;

// With fewer blocks of rows than this, the rows are summed by columns.
const size_t min_row_blocks = 8;

// Cuts the lists x[0..count) (rows or columns, each ended by index -1)
// into consecutive pieces of about equal non-zeros: the first list of
// each piece, then count.
std::vector<int> equal_pieces(feature_node *const *x, int count)
{
	std::vector<int64_t> before(count + 1, 0);
	for (int i = 0; i < count; i++) {
		const feature_node *entry = x[i];
		while (entry->index != -1)
			entry++;
		before[i + 1] = before[i] + (entry - x[i]);
	}
	const int64_t total = before[count];
	const int64_t pieces = std::clamp<int64_t>(total / min_piece_entries, 1, max_pieces);
	std::vector<int> starts{0};
	for (int64_t p = 1; p < pieces; p++) {
		const int i =
			(int)(std::lower_bound(before.begin(), before.end(), total * p / pieces) -
		              before.begin());
		if (i > starts.back() && i < count)
			starts.push_back(i);
	}
	starts.push_back(count);
	return starts;
}

// out[k] <- x[k] . v for k in [first, last), each summed in index order
// as sparse_dot does.  Each sum is a chain of additions, each waiting for
// the one before; two lists at a time overlap their chains.
void list_products(feature_node *const *x, int first, int last, const double *v, double *out)
{
	int k = first;
	for (; k + 1 < last; k += 2) {
		const feature_node *a = x[k], *b = x[k + 1];
		double sum_a = 0, sum_b = 0;
		for (; a->index != -1 && b->index != -1; a++, b++) {
			sum_a += v[a->index - 1] * a->value;
			sum_b += v[b->index - 1] * b->value;
		}
		for (; a->index != -1; a++)
			sum_a += v[a->index - 1] * a->value;
		for (; b->index != -1; b++)
			sum_b += v[b->index - 1] * b->value;
		out[k] = sum_a;
		out[k + 1] = sum_b;
	}
	if (k < last)
		out[k] = sparse_dot(v, x[k]);
}

} // namespace

column_sums::column_sums(const problem &rows)
	: rows_(rows.x), columns_(rows), row_starts_(equal_pieces(rows.x, rows.l)),
	  column_starts_(equal_pieces(columns_.prob().x, rows.n))
{}

bool column_sums::pays(const std::vector<int> &row_blocks)
{
	return row_blocks.size() - 1 < min_row_blocks;
}

void column_sums::row_products(int first, int last, const double *v, double *out) const
{
	list_products(rows_, first, last, v, out);
}

// A column's entries are (instance, x_ij) in instance order, so its
// product with a adds a[i] x_ij in the order the rows would.
void column_sums::transpose_times(thread_pool *pool, const double *a, double *out) const
{
	parallel_for(pool, (int)column_starts_.size() - 1, [&](int p) {
		list_products(columns_.prob().x, column_starts_[p], column_starts_[p + 1], a, out);
	});
}
