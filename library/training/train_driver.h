// The training driver behind the training entries, with the solvers it
// dispatches to and the engine that runs its tasks given by the caller:
// the entries pass library_solvers, and a test can watch what every solver
// is handed.  With a process group, prob is one process's part of the
// instances (see train_across).
#ifndef TRAIN_DRIVER_H
#define TRAIN_DRIVER_H

#include <atomic>

#include "engine/engine.h"
#include "engine/engine_choice.h"
#include "linear.h"
#include "solvers/solvers.h"
#include "training/train_across.h"

// Where a training call starts and where it ends, each a training point
// (see training_point_size) or null: without a start every solver starts
// from w = 0 or alpha = 0; without an end nothing is kept.  passes, when
// not null, gains the passes of every solver of the call (see
// solver_start).  For the trust-region types, origin gives each weight
// column's f(0) and |g(0)| at a start (null: evaluated) and origin_end
// receives those the solvers used (null: not kept).  shrink_from_start
// goes to the two-class dual solvers with a start (see solver_start).
struct training_point {
	const double *start = nullptr;
	double *end = nullptr;
	std::atomic<long> *passes = nullptr;
	const objective_values *origin = nullptr;
	objective_values *origin_end = nullptr;
	bool shrink_from_start = false;
};

model *train_with_solvers(const problem *prob, const parameter *param,
                          const solver_entries &solvers, const engine &e,
                          const process_group *group = nullptr, const training_point &point = {});

// train_with_solvers with library_solvers and the engine that engines
// hands out, progress text to the print function: the body of every
// training entry.
model *train_on(const problem *prob, const parameter *param, engine_choice &engines,
                const training_point &point = {});

// Whether a solver type's point is its dual variables rather than weights.
inline bool dual_point(int solver_type)
{
	return solver_type == L2R_L2LOSS_SVC_DUAL || solver_type == L2R_L1LOSS_SVC_DUAL ||
	       solver_type == MCSVM_CS;
}

#endif
