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
// empty for a problem of fewer than two classes.  With carry_origins the
// trust-region types carry each sub-problem's f(0) and |g(0)| from step to
// step where that gives their bits (see origin_scales_exactly); without,
// every warm step evaluates them, for a check that the steps are the same.
std::vector<search_step> search_cost(const problem &prob, const parameter &param, int nr_fold,
                                     double start_C, engine_choice &engines, report &out,
                                     const step_observer &observe, bool carry_origins = true);

// Where each fold's solvers start or end: a training point per fold.
using fold_points = std::vector<std::vector<double>>;

// The cross-validation at C on the folds of a search, each fold's solvers
// starting from its point of from (null: cold) and ending in its point of
// to (which may be from).
using step_runner = std::function<search_step(double C, const fold_points *from, fold_points &to)>;

// The steps of the cheaper search on all the data from start_C in the
// order they run, each run by run: the coarse strides, then the walk of
// search_around from their best; dual: the points are dual variables,
// scaled with C.
std::vector<search_step> refined_search(const step_runner &run, bool dual, double start_C);

// The steps from first_C in the order they run, each run by run: the
// first cold, then up the doubling grid while the accuracy rises, then
// down from the best of those (not below lowest_C) in the same way.
std::vector<search_step> search_around(const step_runner &run, bool dual, double first_C,
                                       double lowest_C);

// A step on the sample of a search: as step_runner at C (the sample's
// own), also writing for each sampled instance, in order, whether its
// out-of-fold label is its own.
using sample_runner = std::function<search_step(double C, const fold_points *from, fold_points &to,
                                                std::vector<char> &right)>;

// The sample of the cheaper search among l instances: every eighth, from
// the first, fixed by the data alone.
std::vector<int> search_sample(int l);

// The steps of the cheaper search on data labelled y, in the order they
// run, each run by run: when the sample holds enough instances of two
// classes or more, the coarse strides of refined_search on it by
// on_sample (not part of the path), then search_around from the C they
// give; else refined_search.
std::vector<search_step> cheaper_search(const step_runner &run, const sample_runner &on_sample,
                                        const std::vector<int> &y, bool dual, double start_C);

// Puts steps in order of C and returns the first of the highest accuracy
// among them, the smallest C of equals; NaN C and accuracy for no steps.
search_step best_in_order_of_C(std::vector<search_step> &steps);

// The derivative of a type's loss at margin 0 with respect to the margin,
// negated: the gradient of the loss part at w = 0 is
// -C slope sum_i y_i x_i.
double loss_slope(int solver_type);

// The start of the search from the C below which the models no longer
// change their predictions: rounded down to a power of two, within the
// grid's bounds.
double rounded_start(double flat);

// The steps of the cheaper search behind cost_search_model from start_C,
// in the order they run, each reported to observe; the same engines,
// folds and carry_origins as search_cost.
std::vector<search_step> search_cost_refined(const problem &prob, const parameter &param,
                                             int nr_fold, double start_C, engine_choice &engines,
                                             report &out, const step_observer &observe,
                                             bool carry_origins = true);

// cost_search and cost_search_model (see linear.h) with the engine that
// engines hands out.
int cost_search_on(const problem &prob, const parameter &param, int nr_fold, double start_C,
                   engine_choice &engines, double *best_C, double *best_accuracy, double **path);
int cost_search_model_on(const problem &prob, const parameter &param, int nr_fold, double start_C,
                         engine_choice &engines, double *best_C, double *best_accuracy,
                         double **path, model **best_model);

#endif
