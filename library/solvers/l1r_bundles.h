// The parallel engine's passes over short columns, where a coordinate
// step is far cheaper than a batch of the pool: bundles of columns, fixed
// by their entry count, step together.  Every column of a bundle takes its
// one-variable Newton step from the same state, side by side, and one line
// search along the joint direction halves them together until the
// objective decreases enough (a parallel coordinate descent Newton
// method).  The sums of the line search run over blocks of instances fixed
// by the data and are added in block order, so the results have the same
// bits for every thread count.
#ifndef L1R_BUNDLES_H
#define L1R_BUNDLES_H

#include <functional>
#include <vector>

#include "engine/thread_pool.h"
#include "solvers/coordinate_descent.h"
#include "solvers/l1r_loss.h"

class l1r_bundles {
public:
	// Whether bundles suit these columns: their typical column is short.
	static bool suited(const problem &cols);

	l1r_bundles(l1r_loss &loss, thread_pool &pool);

	// The end of the bundle of the active columns from position begin on:
	// at least a fixed number of entries, or all that are left.
	int bundle_end(const active_set &order, int begin) const;

	// What a column's visit gives from its derivatives: its violation
	// (negative to set it aside) and its Newton step d (0 for none).
	// Called side by side for the columns of a bundle.
	using column_visit = std::function<double(int j, const l1r_derivatives &der, double &d)>;

	// Visits the columns side by side, then moves w along their joint step,
	// halved until the objective decreases enough.  Returns the violation
	// of each column.
	std::vector<double> step(const std::vector<int> &columns, double *w,
	                         const column_visit &visit);

private:
	struct joint_step;
	// The sums over the blocks, in block order, of the loss change at the
	// trial steps t (one each); the first batch also spreads the joint
	// direction over the instances.
	void trial_changes(const joint_step &s, bool spread, const std::vector<double> &t,
	                   std::vector<double> &change);
	void spread(const joint_step &s, int b);
	void finish(double t);
	const feature_node *entry(int j, int b) const;

	l1r_loss &loss_;
	thread_pool &pool_;
	const problem &cols_;
	std::vector<int> first_;                // j * (blocks + 1) + b: first entry of block b
	std::vector<double> dz_;                // the joint direction's change of each score
	std::vector<std::vector<int>> touched_; // of each block, the instances with a change
	std::vector<unsigned char> is_touched_;
	std::vector<double> partials_; // block * trials + k
};

#endif
