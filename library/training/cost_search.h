// The cross-validated search for C behind cost_search: the folds are
// drawn once and kept, and every fold's solvers start from where they
// ended at the C before.
#ifndef COST_SEARCH_H
#define COST_SEARCH_H

#include <functional>
#include <vector>

#include "engine/engine_choice.h"
#include "linear.h"

struct search_step {
	double C;
	double accuracy; // percent of instances whose out-of-fold label is their own
	long passes;     // the solvers' passes over their data, over all folds
};

// Called after each step with its C and the out-of-fold label of every
// instance.
using step_observer = std::function<void(double C, const std::vector<int> &target)>;

// The steps of the search from start_C, one fold per task of an engine
// that engines hands out afresh at every step, progress text to out;
// empty for a problem of fewer than two classes.
std::vector<search_step> search_cost(const problem &prob, const parameter &param, int nr_fold,
                                     double start_C, engine_choice &engines, report &out,
                                     const step_observer &observe);

// The steps of the cheaper search behind cost_search_model from start_C,
// in the order they run, each reported to observe; the same engines and
// folds as search_cost.
std::vector<search_step> search_cost_refined(const problem &prob, const parameter &param,
                                             int nr_fold, double start_C, engine_choice &engines,
                                             report &out, const step_observer &observe);

// cost_search and cost_search_model (see linear.h) with the engine that
// engines hands out.
int cost_search_on(const problem &prob, const parameter &param, int nr_fold, double start_C,
                   engine_choice &engines, double *best_C, double *best_accuracy, double **path);
int cost_search_model_on(const problem &prob, const parameter &param, int nr_fold, double start_C,
                         engine_choice &engines, double *best_C, double *best_accuracy,
                         double **path, model **best_model);

#endif
