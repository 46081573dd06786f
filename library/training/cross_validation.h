// Cross-validation with the engine of the caller's choice, behind the
// cross-validation entries and the hosts' own.
#ifndef CROSS_VALIDATION_H
#define CROSS_VALIDATION_H

#include "engine/engine_choice.h"
#include "linear.h"

// The out-of-fold label of every instance of prob into target (size
// prob->l), in nr_fold folds, with the engine that engines hands out;
// progress text to the print function.
void cross_validation_on(const problem *prob, const parameter *param, int nr_fold,
                         engine_choice &engines, int *target);

// cross_validation_values (see linear.h) with the engine that engines
// hands out.
void cross_validation_values_on(const problem *prob, const parameter *param, int nr_fold,
                                int probability, engine_choice &engines, int *target,
                                double *values);

#endif
