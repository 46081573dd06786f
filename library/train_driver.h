// The training driver behind the training entries, with the solvers it
// dispatches to and the engine that runs its tasks given by the caller:
// the entries pass library_solvers, and a test can watch what every solver
// is handed.  With a process group, prob is one process's part of the
// instances (see train_across).
#ifndef TRAIN_DRIVER_H
#define TRAIN_DRIVER_H

#include "engine/engine.h"
#include "linear.h"
#include "solvers/solvers.h"
#include "train_across.h"

model *train_with_solvers(const problem *prob, const parameter *param,
                          const solver_entries &solvers, const engine &e,
                          const process_group *group = nullptr);

#endif
