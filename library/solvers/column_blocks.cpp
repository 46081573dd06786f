#include "solvers/column_blocks.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/parallel_for.h"
#include "solvers/instance_blocks.h"

namespace {

// The instance blocks: enough that 15 threads share them evenly (a thread
// count that divides no block count leaves a share of idle time of about
// threads / blocks), few enough that each block of a split column holds
// work well above the cost of handing it out.
const int block_count = 32;
// A column is split when each block holds this many of its entries on
// average: a block's sums then take a few microseconds.
const int64_t min_entries_per_block = 128;

// The first instance of each block and, last, l: blocks of about equal
// non-zero counts over all columns.
std::vector<int> instance_starts(const problem &cols)
{
	std::vector<int64_t> before((size_t)cols.l + 1, 0);
	for (int j = 0; j < cols.n; j++)
		for (const feature_node *x = cols.x[j]; x->index != -1; x++)
			before[x->index]++;
	for (int i = 0; i < cols.l; i++)
		before[i + 1] += before[i];
	std::vector<int> starts(block_count + 1, cols.l);
	int i = 0;
	for (int b = 0; b < block_count; b++) {
		const int64_t target = before[cols.l] * b / block_count;
		while (i < cols.l && before[i] < target)
			i++;
		starts[b] = i;
	}
	return starts;
}

// The fewest entries of a column that is split.
const int64_t long_length = min_entries_per_block * block_count;

// Whether the long columns hold at least half of the entries: where they
// hold less, as in text, the short columns' steps on one thread bound
// what splitting the others saves, and their batches cost more than that
// when the pool's threads are busy with other classes.
bool mostly_long(const problem &cols)
{
	int64_t all = 0, in_long = 0;
	for (int j = 0; j < cols.n; j++) {
		const int64_t length = row_length(cols.x[j]);
		all += length;
		if (length >= long_length)
			in_long += length;
	}
	return 2 * in_long >= all;
}

} // namespace

column_blocks::column_blocks(const problem &cols, thread_pool *pool, apply_fn apply)
	: cols_(cols), pool_(pool), apply_(std::move(apply))
{
	if (!pool || !mostly_long(cols))
		return;
	const std::vector<int> starts = instance_starts(cols);
	slot_.assign(cols.n, -1);
	int slots = 0;
	for (int j = 0; j < cols.n; j++) {
		if (row_length(cols.x[j]) < long_length)
			continue;
		slot_[j] = slots++;
		int b = 0;
		const feature_node *x = cols.x[j];
		for (; x->index != -1; x++)
			while (b < block_count && x->index - 1 >= starts[b])
				first_.push_back((int)(x - cols.x[j])), b++;
		for (; b <= block_count; b++)
			first_.push_back((int)(x - cols.x[j]));
	}
	blocks_ = block_count;
}

void column_blocks::for_each_block(const std::function<void(int)> &work) const
{
	// Consecutive blocks an item, an item a thread: fewer hand-outs under
	// the pool's lock, and no result depends on which thread ran a block.
	const int items = std::min(blocks_, pool_->threads());
	parallel_for(pool_, items, [&](int k) {
		for (int b = blocks_ * k / items; b < blocks_ * (k + 1) / items; b++)
			work(b);
	});
}

const feature_node *column_blocks::entry(int j, int b) const
{
	return cols_.x[j] + first_[(size_t)slot_[j] * (blocks_ + 1) + b];
}

void column_blocks::apply_in_block(const step &s, int b) const
{
	if (s.j >= 0)
		apply_(entry(s.j, b), entry(s.j, b + 1), s.d);
}

void column_blocks::sum(int j, int width, double *sums, const partial_fn &partial)
{
	const step before = std::exchange(deferred_, step());
	partials_.assign((size_t)blocks_ * width, 0.0);
	for_each_block([&](int b) {
		apply_in_block(before, b);
		partial(entry(j, b), entry(j, b + 1), &partials_[(size_t)b * width]);
	});
	for (int k = 0; k < width; k++) {
		sums[k] = partials_[k];
		for (int b = 1; b < blocks_; b++)
			sums[k] += partials_[(size_t)b * width + k];
	}
}

void column_blocks::defer(int j, double d)
{
	settle();
	deferred_ = {j, d};
}

void column_blocks::settle()
{
	if (deferred_.j < 0)
		return;
	const step s = std::exchange(deferred_, step());
	for_each_block([&](int b) { apply_in_block(s, b); });
}

bool column_blocks::try_step(int j, double d, bool bounded, double rest, const change_fn &change)
{
	bool accept = bounded;
	if (!accept) {
		double total = 0;
		sum(j, 1, &total,
		    [&](const feature_node *begin, const feature_node *end, double *s) {
			    *s += change(begin, end);
		    });
		accept = rest + total <= 0;
	}
	if (accept)
		defer(j, d);
	return accept;
}
