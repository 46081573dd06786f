// The shape shared by the coordinate-descent solvers (the dual SVCs, the
// Crammer-Singer solver and the L1-regularized solvers).  Each is a class
// with
//   double run_pass()                     one pass over its active set in
//                                         a fresh random order, returning
//                                         the largest violation met;
//   verdict judge(double violation, int pass)  whether that pass ends the
//                                         run, calls for a restart or not;
//   void restart()                        brings every variable back;
// and run_passes drives it.  Shrinking sets aside the variables that sit
// comfortably at a bound; a restart lets them rejoin for a final check.
#ifndef COORDINATE_DESCENT_H
#define COORDINATE_DESCENT_H

#include <numeric>
#include <utility>
#include <vector>

#include "engine/random_order.h"
#include "engine/report.h"
#include "engine/stop_flag.h"

// Steps, violations and curvatures below this are rounding noise, not
// progress.
const double rounding_noise = 1.0e-12;

// The pass limit of the two-class coordinate-descent solvers.
const int max_passes = 1000;

enum class verdict { go_on, converged, restart };

// The variables a pass visits: the first size() entries of the order,
// shuffled at the start of each pass.
class active_set {
public:
	explicit active_set(int count) : order_(count), active_(count)
	{
		std::iota(order_.begin(), order_.end(), 0);
	}

	void shuffle(random_source &random) { shuffle_prefix(order_, active_, random); }
	int size() const { return active_; }
	int operator[](int s) const { return order_[s]; }
	// Sets aside the variable at position s; the last active one takes its
	// place and is visited next.
	void remove(int s) { std::swap(order_[s], order_[--active_]); }
	void restore() { active_ = (int)order_.size(); }
	bool full() const { return active_ == (int)order_.size(); }

private:
	std::vector<int> order_;
	int active_;
};

// A pass that met the tolerance ends the run only when it visited every
// variable; otherwise the variables set aside rejoin.
inline verdict converged_or_restart(const active_set &set)
{
	return set.full() ? verdict::converged : verdict::restart;
}

// Runs passes until the solver judges one converged or limit passes are
// done, printing to out a mark every ten passes and at every restart;
// returns the number of passes.  A pass is the unit of work after which
// the call may stop (see stop_flag).  made, the passes of an earlier run
// of the same solve, counts on from there, so the marks fall where one
// run would print them.
template <class Solver>
int run_passes(Solver &solver, int limit, report &out, stop_flag *stop, int made = 0)
{
	int pass = made;
	while (pass < made + limit) {
		poll_stop(stop);
		const double violation = solver.run_pass();
		pass++;
		if (pass % 10 == 0)
			out.write(".");
		const verdict v = solver.judge(violation, pass);
		if (v == verdict::converged)
			break;
		if (v == verdict::restart) {
			out.write("*");
			solver.restart();
		}
	}
	return pass - made;
}

// The summary's first lines: the passes made, the solver's warning when
// the limit ended the run, and the objective value.
void print_summary(report &out, int passes, int limit, const char *limit_warning, double objective);

#endif
