/*
 * Takes coordinate steps of an L1-regularized loss on a bundle of columns at once, its work cut
 * into blocks of instances that run on the pool. A step sums its columns' derivatives by block,
 * lets visit choose each column's move, then halves one common step length until the objective
 * falls enough. An accepted step changes w at once, but the loss's scores only in the next batch
 * that moves first; settle runs such a batch with no other work. Until then the scores lag behind
 * w.
 */
#include "solvers/l1r_bundles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/parallel_for.h"

namespace {

// A column of this many entries takes some microseconds a step.
const int64_t long_column = 256;
// The entries of a bundle: a few long columns, whose steps' work outweighs
// the two batches a bundle costs.
int64_t bundle_entries()
{
	const char *v = getenv("L1COL_BUNDLE");
	return v ? atoll(v) : (int64_t)1 << 16;
}
// The instance blocks: for 15 threads, three rounds of nearly equal work.
const int block_count = 32;
// Halving from 1, the shortest step tried is 2^-19.
const int max_trials = 20;
const double sigma = 0.01; // share of the predicted decrease required

int64_t column_length(const feature_node *x)
{
	const feature_node *begin = x;
	while (x->index != -1)
		x++;
	return x - begin;
}

// The first instance of each block and, last, l: blocks of about equal
// non-zero counts over all columns.
std::vector<int> instance_starts(const problem &cols)
{
	// Indices count from 1, so the entries of instance i land in before[i + 1], and the running
	// sum leaves in before[i] the entries of the instances ahead of i.
	std::vector<int64_t> before((size_t)cols.l + 1, 0);
	for (int j = 0; j < cols.n; j++)
		for (const feature_node *x = cols.x[j]; x->index != -1; x++)
			before[x->index]++;
	for (int i = 0; i < cols.l; i++)
		before[i + 1] += before[i];
	// An instance holding more than a share leaves empty blocks after it; the count of blocks
	// stays fixed, as the tables indexed by block need.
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

} // namespace

bool l1r_bundles::suited(const problem &cols)
{
	std::vector<int64_t> length(cols.n);
	for (int j = 0; j < cols.n; j++)
		length[j] = column_length(cols.x[j]);
	if (length.empty())
		return false;
	// The median decides: lengths 10, 20, 300 and 400 give 300, which is enough.
	std::nth_element(length.begin(), length.begin() + length.size() / 2, length.end());
	return length[length.size() / 2] >= long_column;
}

l1r_bundles::l1r_bundles(l1r_loss &loss, thread_pool &pool)
	: loss_(loss), pool_(pool), cols_(loss.columns()), dz_(cols_.l, 0.0), touched_(block_count),
	  is_touched_(cols_.l, 0)
{
	const std::vector<int> starts = instance_starts(cols_);
	first_.reserve((size_t)cols_.n * (block_count + 1));
	for (int j = 0; j < cols_.n; j++) {
		// x is not reset between blocks, so a column's entries must ascend by instance. The last
		// offset is the column's length.
		const feature_node *x = cols_.x[j];
		for (int b = 0; b <= block_count; b++) {
			while (x->index != -1 && x->index - 1 < starts[b])
				x++;
			first_.push_back((int)(x - cols_.x[j]));
		}
	}
}

const feature_node *l1r_bundles::entry(int j, int b) const
{
	return cols_.x[j] + first_[(size_t)j * (block_count + 1) + b];
}

int l1r_bundles::bundle_end(const active_set &order, int begin) const
{
	static const int64_t entries = bundle_entries();
	int64_t held = 0;
	int p = begin;
	// The column that crosses the limit is still taken: at 65536, columns of 30000 entries go
	// three to a bundle.
	for (; p < order.size() && held < entries; p++)
		held += entry(order[p], block_count) - cols_.x[order[p]];
	return p;
}

void l1r_bundles::move_block(int b)
{
	// With accepted_ 0 the step was rejected or already moved, and its dz_ is only cleared.
	if (accepted_ != 0)
		loss_.move_scores(touched_[b], dz_.data(), accepted_);
	for (const int i : touched_[b]) {
		dz_[i] = 0;
		is_touched_[i] = 0;
	}
	touched_[b].clear();
}

// Consecutive blocks an item and an item a thread; no result depends on
// which thread ran a block.
void l1r_bundles::for_each_block(const std::function<void(int)> &work, bool move_first)
{
	const int items = std::min(block_count, pool_.threads());
	parallel_for(&pool_, items, [&](int k) {
		for (int b = block_count * k / items; b < block_count * (k + 1) / items; b++) {
			if (move_first)
				move_block(b);
			work(b);
		}
	});
	// Reset only after the batch, since every block reads it.
	if (move_first)
		accepted_ = 0;
}

void l1r_bundles::settle()
{
	for_each_block([](int) {});
}

void l1r_bundles::spread(const std::vector<int> &columns, const std::vector<double> &d, int b)
{
	std::vector<int> &touched = touched_[b];
	for (size_t p = 0; p < columns.size(); p++) {
		if (d[p] == 0)
			continue;
		for (const feature_node *x = entry(columns[p], b); x != entry(columns[p], b + 1);
		     x++) {
			const int i = x->index - 1;
			// A flag, not dz_[i] != 0, because contributions can cancel and the instance would be
			// listed twice.
			if (!is_touched_[i]) {
				is_touched_[i] = 1;
				touched.push_back(i);
			}
			dz_[i] += d[p] * x->value;
		}
	}
}

std::vector<double> l1r_bundles::step(const std::vector<int> &columns, double *w,
                                      const column_visit &visit)
{
	const int m = (int)columns.size();
	const int width = derivative_sums_width;
	partials_.assign((size_t)block_count * m * width, 0.0);
	for_each_block([&](int b) {
		for (int p = 0; p < m; p++)
			loss_.add_derivative_sums(entry(columns[p], b), entry(columns[p], b + 1),
			                          &partials_[((size_t)b * m + p) * width]);
	});
	std::vector<double> viol(m), d(m), G(m);
	for (int p = 0; p < m; p++) {
		double s[derivative_sums_width];
		for (int k = 0; k < width; k++) {
			s[k] = partials_[(size_t)p * width + k];
			// Added in block order, so rounding does not vary with the threads.
			for (int b = 1; b < block_count; b++)
				s[k] += partials_[((size_t)b * m + p) * width + k];
		}
		const l1r_derivatives der = loss_.from_sums(columns[p], s);
		G[p] = der.G;
		viol[p] = visit(columns[p], der, d[p]);
	}
	const auto penalty_change = [&](double t) {
		double v = 0;
		for (int p = 0; p < m; p++)
			if (d[p] != 0 && loss_.penalized(columns[p]))
				v += fabs(w[columns[p]] + t * d[p]) - fabs(w[columns[p]]);
		return v;
	};
	// The predicted change at t = 1: w = 0.5, d = -0.2, G = 0.3 give -0.2 - 0.06 = -0.26, so a
	// full step must lower the objective by at least 0.0026.
	double delta = penalty_change(1);
	bool moving = false;
	for (int p = 0; p < m; p++)
		if (d[p] != 0) {
			delta += G[p] * d[p];
			moving = true;
		}
	if (!moving)
		return viol;
	double t = 1;
	for (int trial = 0; trial < max_trials; trial++, t *= 0.5) {
		partials_.assign(block_count, 0.0);
		const auto change = [&](int b) {
			if (trial == 0)
				spread(columns, d, b);
			partials_[b] = loss_.loss_change(touched_[b], dz_.data(), t);
		};
		// The first trial spreads the step; the later ones reuse it.
		for_each_block(change, trial == 0);
		double sum = partials_[0];
		for (int b = 1; b < block_count; b++)
			sum += partials_[b];
		if (sum + penalty_change(t) - sigma * t * delta <= 0) {
			accepted_ = t;
			for (int p = 0; p < m; p++)
				w[columns[p]] += t * d[p];
			return viol;
		}
	}
	// No length passed: w is unchanged and accepted_ is still 0, so the next move discards dz_.
	return viol;
}
