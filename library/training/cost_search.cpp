// A cross-validated search for C on a doubling grid.  Neighbouring values
// of C have neighbouring solutions, so each fold's solvers start from the
// fold's own solution at the C before, which saves most of the work of a
// cold start; the folds stay the same over the whole grid, so the
// accuracies differ by C alone.
#include "training/cost_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model_ptr.h"
#include "record_arrays.h"
#include "solvers/sparse_row.h"
#include "training/folds.h"
#include "training/train_driver.h"

namespace {

// The grid ends at this C, or earlier once this many steps in a row have
// not raised the best accuracy.  Those steps are counted only once the
// accuracy has moved moved_by points (percent) away from that of the first
// C: just above the start the models change so little that the accuracy
// drifts within a few instances for several steps before it climbs.
const double largest_C = 1024;
// The derived start is never below this, 50 doublings under largest_C: the
// data of a smaller one (values whose products near overflow, or do, and
// leave 1 / inf = 0) would spend the search on models that no C makes
// sound.
const double smallest_start = 0x1p-40;
const int patience = 3;
const double moved_by = 1;

// The derivative of each loss at margin 0 with respect to the margin,
// negated: the gradient of the loss part at w = 0 is
// -C slope sum_i y_i x_i.
double loss_slope(int solver_type)
{
	switch (solver_type) {
	case L2R_LR:
	case L1R_LR:
		return 0.5;
	case L2R_L2LOSS_SVC:
	case L2R_L2LOSS_SVC_DUAL:
	case L1R_L2LOSS_SVC:
		return 2;
	default: // the L1 loss, also in the Crammer-Singer form
		return 1;
	}
}

// The C below which the models of one class against the rest no longer
// change their predictions, for the sub-problem labelled +1 where the
// label is positive.  With v = slope sum_i y_i x_i, w = 0 is the optimum
// of the L1-regularized types exactly when C |v_j| <= 1 for every
// penalized j: every model predicts one class.  The L2-regularized ones
// never reach w = 0; for C |x_i.v| <= 1 every instance lies inside the
// margin, where w is C v (exactly for the L1 loss, to first order in C for
// the others), whose predictions do not depend on C.
double flat_below(const problem &prob, int solver_type, int positive_label)
{
	std::vector<double> v(prob.n, 0.0);
	const double slope = loss_slope(solver_type);
	for (int i = 0; i < prob.l; i++)
		sparse_axpy(prob.y[i] == positive_label ? slope : -slope, prob.x[i], v.data());
	double largest = 0;
	if (solver_type == L1R_L2LOSS_SVC || solver_type == L1R_LR) {
		// The last weight of L1R_LR is an unpenalized intercept.
		const int penalized = solver_type == L1R_LR ? prob.n - 1 : prob.n;
		for (int j = 0; j < penalized; j++)
			largest = std::max(largest, std::fabs(v[j]));
	} else {
		for (int i = 0; i < prob.l; i++)
			largest = std::max(largest, std::fabs(sparse_dot(v.data(), prob.x[i])));
	}
	return 1 / largest;
}

// The same for the Crammer-Singer form of K classes: for small C every
// instance puts its own class's dual at its bound C and spreads -C evenly
// over the others, so that w_k = C v_k with v_k = S_k - (T - S_k) / (K - 1),
// S_k the sum of the instances of class k and T of all.  That stays the
// solution while C (v_{y_i} - v_k).x_i <= 1 for every instance and class.
double flat_below_crammer_singer(const problem &prob, const std::vector<int> &labels)
{
	const size_t K = labels.size();
	std::vector<int> class_of(prob.l);
	for (int i = 0; i < prob.l; i++)
		class_of[i] =
			(int)(std::find(labels.begin(), labels.end(), prob.y[i]) - labels.begin());
	std::vector<double> v((size_t)prob.n * K, 0.0); // v_k of feature j at [j * K + k]
	const double others = -1.0 / (double)(K - 1);
	for (int i = 0; i < prob.l; i++)
		for (const feature_node *x = prob.x[i]; x->index != -1; x++)
			for (size_t k = 0; k < K; k++)
				v[(size_t)(x->index - 1) * K + k] +=
					(k == (size_t)class_of[i] ? 1.0 : others) * x->value;
	double largest = 0;
	std::vector<double> dot(K);
	for (int i = 0; i < prob.l; i++) {
		std::fill(dot.begin(), dot.end(), 0.0);
		for (const feature_node *x = prob.x[i]; x->index != -1; x++)
			for (size_t k = 0; k < K; k++)
				dot[k] += v[(size_t)(x->index - 1) * K + k] * x->value;
		for (size_t k = 0; k < K; k++)
			largest = std::max(largest, std::fabs(dot[class_of[i]] - dot[k]));
	}
	return 1 / largest;
}

// The starting C of the search: the smallest flat_below over the
// sub-problems of one class against the rest (one for two classes), or
// the Crammer-Singer one, rounded down to a power of two, within
// [smallest_start, largest_C].
double derived_start(const problem &prob, int solver_type)
{
	const int nr_class = get_problem_labels(&prob, nullptr);
	std::vector<int> labels(nr_class);
	get_problem_labels(&prob, labels.data());
	double flat = INFINITY;
	if (solver_type == MCSVM_CS && nr_class >= 2)
		flat = flat_below_crammer_singer(prob, labels);
	else
		for (int k = 0; k < (nr_class == 2 ? 1 : nr_class); k++)
			flat = std::min(flat, flat_below(prob, solver_type, labels[k]));
	if (!(flat < largest_C))
		return largest_C;
	if (!(flat > smallest_start))
		return smallest_start;
	return std::exp2(std::floor(std::log2(flat)));
}

// The fold's training set and where its solvers ended at the last C.
struct fold_state {
	problem_owner training;
	std::vector<double> point;
};

// When the search ends: at largest_C, or once patience steps in a row
// have not raised the best accuracy, counted from the first step whose
// accuracy lies moved_by points or more from the first one's.
class stopping_rule {
public:
	// Whether the search goes on to C, after the steps recorded so far.
	bool more(double C) const { return first_ || (C <= largest_C && since_best_ < patience); }

	void record(double accuracy)
	{
		if (first_)
			first_accuracy_ = accuracy;
		first_ = false;
		moved_ = moved_ || std::fabs(accuracy - first_accuracy_) >= moved_by;
		if (accuracy > best_) {
			best_ = accuracy;
			since_best_ = 0;
		} else if (moved_) {
			since_best_++;
		}
	}

private:
	bool first_ = true;
	double first_accuracy_ = 0;
	double best_ = -1;
	int since_best_ = 0;
	bool moved_ = false;
};

double accuracy_of(const problem &prob, const std::vector<int> &target)
{
	int correct = 0;
	for (int i = 0; i < prob.l; i++)
		if (target[i] == prob.y[i])
			correct++;
	return 100.0 * correct / prob.l;
}

} // namespace

std::vector<search_step> search_cost(const problem &prob, const parameter &param, int nr_fold,
                                     double start_C, engine_choice &engines, report &out,
                                     const step_observer &observe)
{
	if (get_problem_labels(&prob, nullptr) < 2)
		return {};
	std::vector<fold_state> folds;
	std::vector<int> target(prob.l);
	std::vector<search_step> path;
	stopping_rule rule;
	for (double C = start_C; rule.more(C); C *= 2) {
		// Every step draws as a cross-validation with the same engines
		// would: the same folds, and in the serial engine the same stream
		// after them, so that a cold step is that cross-validation.
		engine e = engines.start(out);
		const fold_split split = split_folds(prob, nr_fold, e.call_random());
		for (int f = (int)folds.size(); f < split.count(); f++) {
			problem_owner training = fold_training_set(prob, split, f);
			const size_t size = training_point_size(&training.prob(), &param);
			folds.push_back({std::move(training), std::vector<double>(size)});
		}
		parameter at_C = param;
		at_C.C = C;
		const bool first = path.empty();
		e.run_tasks(split.count(), [&](int f, task_context &task) {
			fold_state &fold = folds[f];
			double *point = fold.point.data();
			const model_ptr m(train_with_solvers(&fold.training.prob(), &at_C,
			                                     library_solvers,
			                                     e.for_fold(f, task.out), nullptr,
			                                     {first ? nullptr : point, point}));
			for (int j = split.start[f]; j < split.start[f + 1]; j++)
				target[split.perm[j]] = predict(m.get(), prob.x[split.perm[j]]);
		});
		const double accuracy = accuracy_of(prob, target);
		path.push_back({C, accuracy});
		if (observe)
			observe(C, target);
		rule.record(accuracy);
	}
	return path;
}

double cost_search_start(const problem *prob, const parameter *param)
{
	return derived_start(*prob, param->solver_type);
}

int cost_search(const problem *prob, const parameter *param, int nr_fold, double start_C,
                unsigned seed, int nr_thread, double *best_C, double *best_accuracy, double **path)
{
	engine_choice engines(seed, nr_thread);
	return cost_search_on(*prob, *param, nr_fold, start_C, engines, best_C, best_accuracy,
	                      path);
}

int cost_search_on(const problem &prob, const parameter &param, int nr_fold, double start_C,
                   engine_choice &engines, double *best_C, double *best_accuracy, double **path)
{
	const double first_C = start_C > 0 ? start_C : cost_search_start(&prob, &param);
	report out(vordane_print_string);
	const std::vector<search_step> steps =
		search_cost(prob, param, nr_fold, first_C, engines, out, {});
	*path = malloc_array<double>(2 * steps.size());
	*best_C = NAN;
	*best_accuracy = NAN;
	for (size_t s = 0; s < steps.size(); s++) {
		(*path)[2 * s] = steps[s].C;
		(*path)[2 * s + 1] = steps[s].accuracy;
		// Strictly better only: a tie keeps the smaller C.
		if (!(steps[s].accuracy <= *best_accuracy)) {
			*best_C = steps[s].C;
			*best_accuracy = steps[s].accuracy;
		}
	}
	return (int)steps.size();
}
