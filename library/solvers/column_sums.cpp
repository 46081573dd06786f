#include "solvers/column_sums.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/parallel_for.h"
#include "solvers/instance_blocks.h"

namespace {

// The fewest non-zeros in a piece of work, and the most pieces a thread:
// pieces of a few microseconds each, several per thread, so that a thread
// slowed by other work on the machine leaves its share to the others.
const int64_t least_piece = (int64_t)1 << 13;
const int pieces_per_thread = 4;

int threads_of(const thread_pool *pool) { return pool ? pool->threads() : 1; }

// The pieces of work of lists whose entries have the prefix sums before.
std::vector<int> work_pieces(const std::vector<int64_t> &before, const thread_pool *pool)
{
	const int64_t wanted = std::min(before.back() / least_piece,
	                                (int64_t)pieces_per_thread * threads_of(pool));
	return equal_shares(before, wanted);
}

} // namespace

bool sums_by_columns(const std::vector<int> &starts, int subproblems, const thread_pool *pool)
{
	return pool && ((int64_t)starts.size() - 1) * subproblems < pool->threads();
}

feature_columns::feature_columns(const problem &rows, const std::vector<int64_t> &before,
                                 thread_pool *pool)
	: row_pieces_(work_pieces(before, pool))
{
	fill(rows, before, pool);
	column_pieces_ = work_pieces(start_, pool);
}

// Each part of the rows counts its entries of every feature, then places
// them after those of the parts before it: every column lists its
// instances in increasing order, whatever the parts.  The counts take
// parts * n numbers, so data with more features than non-zeros a part is
// copied in one part.
void feature_columns::fill(const problem &rows, const std::vector<int64_t> &before,
                           thread_pool *pool)
{
	const size_t n = (size_t)rows.n, nonzeros = (size_t)before.back();
	size_t parts = std::min((size_t)threads_of(pool), nonzeros / min_block_entries + 1);
	if (parts * n > nonzeros)
		parts = 1;
	const std::vector<int> first = equal_shares(before, (int64_t)parts);
	parts = first.size() - 1;
	std::vector<int64_t> next(parts * n, 0); // counts, then the next free entry
	parallel_for(pool, (int)parts, [&](int p) {
		int64_t *count = &next[(size_t)p * n];
		for (int i = first[p]; i < first[p + 1]; i++)
			for (const feature_node *x = rows.x[i]; x->index != -1; x++)
				count[x->index - 1]++;
	});
	start_.assign(n + 1, 0);
	for (size_t j = 0; j < n; j++) {
		int64_t end = start_[j];
		for (size_t p = 0; p < parts; p++)
			end += std::exchange(next[p * n + j], end);
		start_[j + 1] = end;
	}
	instance_.resize(nonzeros);
	value_.resize(nonzeros);
	parallel_for(pool, (int)parts, [&](int p) {
		int64_t *free_entry = &next[(size_t)p * n];
		for (int i = first[p]; i < first[p + 1]; i++)
			for (const feature_node *x = rows.x[i]; x->index != -1; x++) {
				const int64_t q = free_entry[x->index - 1]++;
				instance_[(size_t)q] = i;
				value_[(size_t)q] = x->value;
			}
	});
}

column_sums::column_sums(const feature_columns &columns, std::vector<int> starts, thread_pool *pool,
                         stop_flag *stop)
	: columns_(columns), starts_(std::move(starts)), pool_(pool), stop_(stop)
{}

void column_sums::for_each_instance(const std::function<void(int)> &work) const
{
	const std::vector<int> &pieces = columns_.row_pieces_;
	parallel_for(pool_, (int)pieces.size() - 1, [&](int p) {
		poll_stop(stop_);
		for (int i = pieces[p]; i < pieces[p + 1]; i++)
			work(i);
	});
}

void column_sums::transpose(const double *a, const double *c, double *out, double *d) const
{
	const int *const block_end = starts_.data() + 1;
	const int64_t *const start = columns_.start_.data();
	const int *const instance = columns_.instance_.data();
	const double *const value = columns_.value_.data();
	const auto column = [&](size_t j) {
		// The sums of the block being walked and of the blocks before it.
		// Both start at +0 and no sum of terms is ever -0, so a block
		// without entries in the column, whose vector holds +0 there,
		// adds nothing, and is skipped.
		double total = 0, part = 0, total_d = 0, part_d = 0;
		int b = 0;
		for (int64_t k = start[j]; k < start[j + 1]; k++) {
			const int i = instance[k];
			if (i >= block_end[b]) {
				total += part;
				total_d += part_d;
				part = part_d = 0;
				while (i >= block_end[b])
					b++;
			}
			part += a[i] * value[k];
			if (d)
				part_d += c[i] * value[k] * value[k];
		}
		out[j] = total + part;
		if (d)
			d[j] = total_d + part_d;
	};
	const std::vector<int> &pieces = columns_.column_pieces_;
	parallel_for(pool_, (int)pieces.size() - 1, [&](int p) {
		poll_stop(stop_);
		for (int j = pieces[p]; j < pieces[p + 1]; j++)
			column((size_t)j);
	});
}
