#include "solvers/l1r_bundles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/parallel_for.h"

namespace {

// A column shorter than this takes a few hundred nanoseconds a step, far
// below a batch of the pool.
const int64_t short_column = 256;
// The entries of a bundle: its steps' work must outweigh the three batches
// a bundle costs.
int64_t bundle_entries()
{
	const char *v = getenv("L1COL_BUNDLE");
	return v ? atoll(v) : (int64_t)1 << 16;
}
// The instance blocks of the line search.
const int block_count = 16;
// The trial steps t = 1, 1/2, 1/4, ... whose loss changes one batch sums.
const int trials_per_batch = 1;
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

// Calls work(b) for every block, consecutive blocks an item and an item a
// thread; no result depends on which thread ran a block.
void for_each_block(thread_pool &pool, const std::function<void(int)> &work)
{
	const int items = std::min(block_count, pool.threads());
	parallel_for(&pool, items, [&](int k) {
		for (int b = block_count * k / items; b < block_count * (k + 1) / items; b++)
			work(b);
	});
}

} // namespace

struct l1r_bundles::joint_step {
	const std::vector<int> &columns;
	const std::vector<double> &d; // by position in columns
};

bool l1r_bundles::suited(const problem &cols)
{
	std::vector<int64_t> length(cols.n);
	for (int j = 0; j < cols.n; j++)
		length[j] = column_length(cols.x[j]);
	if (length.empty())
		return false;
	std::nth_element(length.begin(), length.begin() + length.size() / 2, length.end());
	return length[length.size() / 2] < short_column;
}

l1r_bundles::l1r_bundles(l1r_loss &loss, thread_pool &pool)
	: loss_(loss), pool_(pool), cols_(loss.columns()), dz_(cols_.l, 0.0), touched_(block_count),
	  is_touched_(cols_.l, 0)
{
	const std::vector<int> starts = instance_starts(cols_);
	first_.reserve((size_t)cols_.n * (block_count + 1));
	for (int j = 0; j < cols_.n; j++) {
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
	for (; p < order.size() && held < entries; p++)
		held += entry(order[p], block_count) - cols_.x[order[p]];
	return p;
}

void l1r_bundles::spread(const joint_step &s, int b)
{
	std::vector<int> &touched = touched_[b];
	for (size_t p = 0; p < s.columns.size(); p++) {
		if (s.d[p] == 0)
			continue;
		const int j = s.columns[p];
		for (const feature_node *x = entry(j, b); x != entry(j, b + 1); x++) {
			const int i = x->index - 1;
			if (!is_touched_[i]) {
				is_touched_[i] = 1;
				touched.push_back(i);
			}
			dz_[i] += s.d[p] * x->value;
		}
	}
}

void l1r_bundles::trial_changes(const joint_step &s, bool spread_first,
                                const std::vector<double> &t, std::vector<double> &change)
{
	const size_t T = t.size();
	partials_.assign(block_count * T, 0.0);
	for_each_block(pool_, [&](int b) {
		if (spread_first)
			spread(s, b);
		for (size_t k = 0; k < T; k++)
			partials_[b * T + k] = loss_.loss_change(touched_[b], dz_.data(), t[k]);
	});
	change.assign(T, 0.0);
	for (size_t k = 0; k < T; k++) {
		change[k] = partials_[k];
		for (int b = 1; b < block_count; b++)
			change[k] += partials_[b * T + k];
	}
}

void l1r_bundles::finish(double t)
{
	for_each_block(pool_, [&](int b) {
		if (t != 0)
			loss_.move_scores(touched_[b], dz_.data(), t);
		for (const int i : touched_[b]) {
			dz_[i] = 0;
			is_touched_[i] = 0;
		}
		touched_[b].clear();
	});
}

std::vector<double> l1r_bundles::step(const std::vector<int> &columns, double *w,
                                      const column_visit &visit)
{
	const int m = (int)columns.size();
	std::vector<double> viol(m), d(m), G(m);
	const int items = std::min(m, pool_.threads());
	parallel_for(&pool_, items, [&](int k) {
		for (int p = m * k / items; p < m * (k + 1) / items; p++) {
			const l1r_derivatives der = loss_.derivatives_at(columns[p]);
			G[p] = der.G;
			viol[p] = visit(columns[p], der, d[p]);
		}
	});
	const auto penalty_change = [&](double t) {
		double v = 0;
		for (int p = 0; p < m; p++)
			if (d[p] != 0 && loss_.penalized(columns[p]))
				v += fabs(w[columns[p]] + t * d[p]) - fabs(w[columns[p]]);
		return v;
	};
	double delta = penalty_change(1);
	bool moving = false;
	for (int p = 0; p < m; p++)
		if (d[p] != 0) {
			delta += G[p] * d[p];
			moving = true;
		}
	if (!moving)
		return viol;
	const joint_step s{columns, d};
	std::vector<double> t(trials_per_batch), change;
	double first = 1;
	for (int trial = 0; trial < max_trials; trial += trials_per_batch) {
		for (int k = 0; k < trials_per_batch; k++)
			t[k] = first * std::pow(0.5, k);
		trial_changes(s, trial == 0, t, change);
		for (int k = 0; k < trials_per_batch; k++)
			if (change[k] + penalty_change(t[k]) - sigma * t[k] * delta <= 0) {
				finish(t[k]);
				for (int p = 0; p < m; p++)
					w[columns[p]] += t[k] * d[p];
				return viol;
			}
		first = t[trials_per_batch - 1] * 0.5;
	}
	finish(0);
	return viol;
}
