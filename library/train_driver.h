// The training driver behind the training entries, with the solvers it
// dispatches to and the engine that runs its tasks given by the caller:
// the entries pass library_solvers, and a test can watch what every solver
// is handed.
#ifndef TRAIN_DRIVER_H
#define TRAIN_DRIVER_H

#include "engine/engine.h"
#include "linear.h"
#include "solvers/solvers.h"

model *train_with_solvers(const problem *prob, const parameter *param,
                          const solver_entries &solvers, const engine &e);

#endif
