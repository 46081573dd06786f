// Cross-validation: the instances are shuffled into folds and every fold
// is predicted by a model trained on all the others.
#include "training/cross_validation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "model_ptr.h"
#include "model_shape.h"
#include "training/folds.h"
#include "training/train_driver.h"

namespace {

// What is done with each held-out instance i: predicted by the model of
// its fold.
using held_out_action = std::function<void(const model &fold_model, int i)>;

// The folds run as the engine's tasks, each training with the engine of
// its fold: in order on one stream in the serial engine, side by side with
// streams of their own in the parallel engine.
void cross_validate(const problem &prob, const parameter &param, int nr_fold,
                    engine_choice &engines, const held_out_action &held_out)
{
	report out(vordane_print_string);
	engine e = engines.start(out);
	const fold_split split = split_folds(prob, nr_fold, e.call_random());
	e.run_tasks(split.count(), [&](int f, task_context &task) {
		const problem_owner training = fold_training_set(prob, split, f);
		const model_ptr fold_model(train_with_solvers(
			&training.prob(), &param, library_solvers, e.for_fold(f, task.out)));
		for (int j = split.start[f]; j < split.start[f + 1]; j++)
			held_out(*fold_model, split.perm[j]);
	});
}

// The out-of-fold label of each instance, into target.
held_out_action labels_into(const problem &prob, int *target)
{
	return [&prob, target](const model &m, int i) { target[i] = predict(&m, prob.x[i]); };
}

// The classes of the whole problem in order of first appearance.
std::vector<int> first_appearance(const problem &prob)
{
	std::vector<int> labels(get_problem_labels(&prob, nullptr));
	get_problem_labels(&prob, labels.data());
	return labels;
}

// The values of a fold model put into the columns of a model of the whole
// problem: one per class in its order of first appearance, or one for a
// two-class problem's decision value, which is positive for its first
// class.  A fold model may know its classes in another order or not know
// some: a two-class fold model's value is its first class's and, negated,
// its second's; a class it does not know gets NaN.
class whole_problem_columns {
public:
	whole_problem_columns(const problem &prob, const parameter &param, bool probability)
		: labels_(first_appearance(prob)), probability_(probability),
		  count_(probability ? (int)labels_.size()
	                             : weight_columns((int)labels_.size(), param.solver_type))
	{}

	int count() const { return count_; }

	// Writes the out-of-fold label of x to *label and its values to row.
	void predict_into(const model &m, const feature_node *x, int *label, double *row) const
	{
		std::vector<double> values((size_t)std::max(m.nr_class, 2));
		*label = probability_ ? predict_probability(&m, x, values.data())
		                      : predict_values(&m, x, values.data());
		// A fold trained on no instance (a problem of one) knows no class.
		if (m.nr_class == 0) {
			std::fill(row, row + count_, NAN);
			return;
		}
		if (count_ == 1) {
			row[0] = m.label[0] == labels_[0] ? values[0] : -values[0];
			return;
		}
		// One value for the first of two classes stands for both.
		const bool paired = !probability_ && weight_columns(&m) == 1;
		std::fill(row, row + count_, NAN);
		for (int k = 0; k < m.nr_class; k++)
			row[column_of(m.label[k])] =
				paired && k == 1 ? -values[0] : values[paired ? 0 : k];
	}

private:
	int column_of(int label) const
	{
		return (int)(std::find(labels_.begin(), labels_.end(), label) - labels_.begin());
	}

	std::vector<int> labels_;
	bool probability_;
	int count_;
};

} // namespace

void cross_validation_on(const problem *prob, const parameter *param, int nr_fold,
                         engine_choice &engines, int *target)
{
	cross_validate(*prob, *param, nr_fold, engines, labels_into(*prob, target));
}

void cross_validation(const problem *prob, const parameter *param, int nr_fold, int *target)
{
	engine_choice engines = engine_choice::process_rand();
	cross_validation_on(prob, param, nr_fold, engines, target);
}

void cross_validation_seeded(const problem *prob, const parameter *param, int nr_fold,
                             unsigned seed, int *target)
{
	engine_choice engines(seed, 0);
	cross_validation_on(prob, param, nr_fold, engines, target);
}

void cross_validation_parallel(const problem *prob, const parameter *param, int nr_fold,
                               unsigned seed, int nr_thread, int *target)
{
	// Fewer than one thread is the parallel engine on the calling thread.
	engine_choice engines(seed, std::max(nr_thread, 1));
	cross_validation_on(prob, param, nr_fold, engines, target);
}

void cross_validation_values(const problem *prob, const parameter *param, int nr_fold,
                             int probability, unsigned seed, int nr_thread, int *target,
                             double *values)
{
	engine_choice engines(seed, nr_thread);
	cross_validation_values_on(prob, param, nr_fold, probability, engines, target, values);
}

void cross_validation_values_on(const problem *prob, const parameter *param, int nr_fold,
                                int probability, engine_choice &engines, int *target,
                                double *values)
{
	const bool estimates =
		probability && (param->solver_type == L2R_LR || param->solver_type == L1R_LR);
	const whole_problem_columns columns(*prob, *param, estimates);
	const size_t width = (size_t)columns.count();
	const held_out_action held_out = [&](const model &m, int i) {
		columns.predict_into(m, prob->x[i], &target[i], values + (size_t)i * width);
	};
	cross_validate(*prob, *param, nr_fold, engines, held_out);
}
