#include "solvers/instance_blocks.h"

#include <algorithm>
#include <cstdint>

namespace {

const int max_blocks = 64;

// Entries of out added per item when the block vectors are reduced.
const int reduce_chunk = 4096;

// The fewest additions of block vectors that the reduction hands to the
// pool.
const size_t pooled_reduction = (size_t)1 << 18;

} // namespace

int64_t row_length(const feature_node *x)
{
	int64_t count = 0;
	for (; x->index != -1; x++)
		count++;
	return count;
}

std::vector<int64_t> nonzeros_before(const problem &prob)
{
	std::vector<int64_t> before((size_t)prob.l + 1, 0);
	for (int i = 0; i < prob.l; i++)
		before[i + 1] = before[i] + row_length(prob.x[i]);
	return before;
}

std::vector<int> block_starts(const problem &prob, bool parallel)
{
	if (!parallel || prob.l == 0)
		return {0, prob.l};
	return nonzero_blocks(nonzeros_before(prob), prob.n);
}

std::vector<int> nonzero_blocks(const std::vector<int64_t> &before, int n, int64_t least)
{
	least = std::max(least, 4 * (int64_t)n);
	return equal_shares(before, std::clamp<int64_t>(before.back() / least, 1, max_blocks));
}

std::vector<int> equal_shares(const std::vector<int64_t> &before, int64_t shares)
{
	const int count = (int)before.size() - 1;
	const int64_t total = before[count];
	shares = std::clamp<int64_t>(shares, 1, std::max<int64_t>(total, 1));
	std::vector<int> firsts{0};
	for (int64_t b = 1; b < shares; b++) {
		// The first list that begins at or past the b-th share.
		const int64_t share = total * b / shares;
		const int k = (int)(std::lower_bound(before.begin(), before.end(), share) -
		                    before.begin());
		if (k > firsts.back() && k < count)
			firsts.push_back(k);
	}
	firsts.push_back(count);
	return firsts;
}

instance_blocks::instance_blocks(std::vector<int> starts, int n, thread_pool *pool,
                                 const process_sum *across, stop_flag *stop)
	: starts_(std::move(starts)), n_(n), pool_(pool), across_(across), stop_(stop)
{}

void instance_blocks::for_each(const std::function<void(int)> &work) const
{
	parallel_for(pool_, count(), [&](int b) {
		poll_stop(stop_);
		work(b);
	});
}

double instance_blocks::sum(const std::function<double(int)> &partial) const
{
	std::vector<double> sums(std::max(count(), 1));
	for_each([&](int b) { sums[b] = partial(b); });
	if (across_) {
		(*across_)(sums.data(), sums.data() + 1, count(), 1);
		return sums[0];
	}
	double total = sums[0];
	for (int b = 1; b < count(); b++)
		total += sums[b];
	return total;
}

void instance_blocks::sum_vectors(double *out, const std::function<void(int, double *)> &partial)
{
	sum_vectors(out, (size_t)n_, partial);
}

void instance_blocks::sum_vectors(double *out, size_t width,
                                  const std::function<void(int, double *)> &partial)
{
	const size_t needed = (size_t)std::max(count() - 1, 0) * width;
	if (partials_.size() < needed)
		partials_.resize(needed);
	double *const partials = partials_.data();
	for_each([&](int b) { partial(b, b == 0 ? out : partials + (size_t)(b - 1) * width); });
	if (across_)
		(*across_)(out, partials, count(), width);
	else if (count() > 1)
		add_partials(out, width);
}

// out += the vectors of blocks 1, 2, ..., in block order, in chunks of
// entries shared out on the pool.
void instance_blocks::add_partials(double *out, size_t width)
{
	const double *const partials = partials_.data();
	const int chunks = (int)((width + reduce_chunk - 1) / reduce_chunk);
	const auto reduce = [&](int c) {
		const size_t first = (size_t)c * reduce_chunk;
		const size_t last = std::min(width, first + reduce_chunk);
		for (int b = 1; b < count(); b++) {
			const double *v = partials + (size_t)(b - 1) * width;
			for (size_t j = first; j < last; j++)
				out[j] += v[j];
		}
	};
	// A few hundred thousand additions take less time on this thread than
	// waking the pool's workers for them; the order, and so the result,
	// is the same either way.
	const bool on_pool = (size_t)(count() - 1) * width > pooled_reduction;
	parallel_for(on_pool ? pool_ : nullptr, chunks, reduce);
}
