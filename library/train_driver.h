// The training driver behind train, with the solvers it dispatches to
// given by the caller: train passes library_solvers, and a test can watch
// what every solver is handed.
#ifndef TRAIN_DRIVER_H
#define TRAIN_DRIVER_H

#include "linear.h"
#include "solvers/solvers.h"

model *train_with_solvers(const problem *prob, const parameter *param,
                          const solver_entries &solvers);

#endif
