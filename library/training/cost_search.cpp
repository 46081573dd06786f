// A cross-validated search for C on a doubling grid.  Neighbouring values
// of C have neighbouring solutions, so each fold's solvers start from the
// fold's own solution at the C before, which saves most of the work of a
// cold start; the folds stay the same over the whole grid, so the
// accuracies differ by C alone.
#include "training/cost_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "model_ptr.h"
#include "model_shape.h"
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
// The strides of refined_search: below the C where the accuracy first
// moves the models are C v to first order and the steps tell little
// apart, so it strides 64 there, then 4 until a step fails to raise the
// best (coarse_patience), and then walks the doubling grid around the
// best C, down as well, which finds a best that the long strides passed.
const double flat_stride = 64;
const double coarse_stride = 4;
const int coarse_patience = 1;
// The cheaper search runs coarse_steps on every sample_stride-th
// instance, when that makes at least smallest_sample of them, at an
// eighth of the cost of steps on all the data, and then walks the
// doubling grid on all the data from the C the sample gives: a warm dual
// step costs about what a cold one does, so the steps on all the data are
// what a search pays for.
const int sample_stride = 8;
const int smallest_sample = 250;

} // namespace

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

double rounded_start(double flat)
{
	if (!(flat < largest_C))
		return largest_C;
	if (!(flat > smallest_start))
		return smallest_start;
	return std::exp2(std::floor(std::log2(flat)));
}

namespace {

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
	return rounded_start(flat);
}

// The trust-region types' f(0) and |g(0)| of every fold's sub-problems,
// carried from step to step: both grow in proportion to C, bit for bit
// while the data's values and the costs keep every product and sum of
// their evaluation in range (see origin_scales_exactly), so that a warm
// step at a C a power of two away need not evaluate them.  Elsewhere, or
// when off, every solver evaluates them as it always did.
class carried_origins {
public:
	carried_origins(const problem &prob, const parameter &param, bool on)
		: param_(param), l_(prob.l),
		  on_(on && (param.solver_type == L2R_LR || param.solver_type == L2R_L2LOSS_SVC))
	{
		if (on_)
			on_ = measure_values(prob) && measure_factors(param);
	}

	// Readies the step at C over count folds, warm or cold.
	void begin_step(double C, bool warm, int count)
	{
		int exponent = 0;
		carry_ = on_ && warm && C_ > 0 && std::frexp(C / C_, &exponent) == 0.5 &&
		         exact_at(C_) && exact_at(C);
		ratio_ = carry_ ? C / C_ : 1;
		C_ = C;
		folds_.resize(count);
	}

	// Hands fold f's sub-problems their values at 0 for a start, when they
	// carry, and the place where the solvers leave those they used.
	void hand_over(int f, const problem &training, training_point &point)
	{
		if (!on_)
			return;
		std::vector<objective_values> &values = folds_[f];
		if (values.empty())
			values.resize(weight_columns(get_problem_labels(&training, nullptr),
			                             param_.solver_type),
			              {NAN, NAN});
		// In range every value at 0 is finite; one that is not was never
		// written.
		const bool carry =
			carry_ &&
			std::all_of(values.begin(), values.end(), [](const objective_values &v) {
				return std::isfinite(v.f) && std::isfinite(v.gnorm);
			});
		if (carry)
			for (objective_values &v : values)
				v = {v.f * ratio_, v.gnorm * ratio_};
		point.origin = carry ? values.data() : nullptr;
		point.origin_end = values.data();
	}

private:
	// The magnitudes of the data's non-zero values; false for a value that
	// is not finite.
	bool measure_values(const problem &prob)
	{
		for (int i = 0; i < prob.l; i++)
			for (const feature_node *x = prob.x[i]; x->index != -1; x++) {
				if (!std::isfinite(x->value))
					return false;
				if (x->value != 0) {
					value_min_ = std::min(value_min_, std::fabs(x->value));
					value_max_ = std::max(value_max_, std::fabs(x->value));
				}
			}
		return true;
	}

	// The costs are C and C times the product of the weights of a label;
	// false for a product that is not finite.
	bool measure_factors(const parameter &param)
	{
		for (int i = 0; i < param.nr_weight; i++) {
			double factor = 1;
			for (int k = 0; k < param.nr_weight; k++)
				if (param.weight_label[k] == param.weight_label[i])
					factor *= param.weight[k];
			if (!std::isfinite(factor))
				return false;
			factor_min_ = std::min(factor_min_, factor);
			factor_max_ = std::max(factor_max_, factor);
		}
		return true;
	}

	bool exact_at(double C) const
	{
		return origin_scales_exactly(l_, C * factor_min_, C * factor_max_, value_min_,
		                             value_max_);
	}

	const parameter &param_;
	const int l_;
	bool on_;
	double value_min_ = INFINITY, value_max_ = 0;
	double factor_min_ = 1, factor_max_ = 1;
	double C_ = 0;       // where the values were last written (0: nowhere yet)
	bool carry_ = false; // whether they carry to this step
	double ratio_ = 1;   // of this step's C to C_ before it
	std::vector<std::vector<objective_values>> folds_;
};

// The cross-validations of one search, all on the same folds: each step
// draws as a cross-validation with the same engines would (the same
// folds, and in the serial engine the same stream after them), so that a
// cold step is that cross-validation.  The training sets of the folds are
// built at the first step and kept.  With shrink_from_start the warm dual
// steps shrink from their first pass (see solver_start): the cheaper
// search's on all the data, whose steps start from a solution at C / 2 or
// 2 C, where most duals already rest at their bounds.  Not its steps on
// the sample: their end points, as close to the optimum but not the same,
// moved the sample's choice for type 3 on the Debian text set from C = 2
// to 2^-8, 7 points less accurate.
class fold_steps {
public:
	fold_steps(const problem &prob, const parameter &param, int nr_fold, engine_choice &engines,
	           report &out, bool carry_origins, bool shrink_from_start)
		: prob_(prob), param_(param), nr_fold_(nr_fold), engines_(engines), out_(out),
		  origins_(prob, param, carry_origins), shrink_from_start_(shrink_from_start),
		  target_(prob.l)
	{}

	// The step at C, each fold's solvers starting from its point of from
	// (null: cold) and ending in its point of to (which may be from).
	search_step run(double C, const fold_points *from, fold_points &to)
	{
		engine e = engines_.start(out_);
		const fold_split split = split_folds(prob_, nr_fold_, e.call_random());
		for (int f = (int)training_.size(); f < split.count(); f++)
			training_.push_back(fold_training_set(prob_, split, f));
		to.resize(split.count());
		parameter at_C = param_;
		at_C.C = C;
		std::atomic<long> passes{0};
		origins_.begin_step(C, from != nullptr, split.count());
		e.run_tasks(split.count(), [&](int f, task_context &task) {
			const problem &training = training_[f].prob();
			to[f].resize(training_point_size(&training, &param_));
			training_point point{from ? (*from)[f].data() : nullptr, to[f].data(),
			                     &passes};
			point.shrink_from_start = shrink_from_start_;
			origins_.hand_over(f, training, point);
			const model_ptr m(train_with_solvers(&training, &at_C, library_solvers,
			                                     e.for_fold(f, task.out), nullptr,
			                                     point));
			for (int j = split.start[f]; j < split.start[f + 1]; j++)
				target_[split.perm[j]] = predict(m.get(), prob_.x[split.perm[j]]);
		});
		return {C, accuracy_of(prob_, target_), passes};
	}

	// The out-of-fold label of every instance at the last step.
	const std::vector<int> &target() const { return target_; }

private:
	static double accuracy_of(const problem &prob, const std::vector<int> &target)
	{
		int correct = 0;
		for (int i = 0; i < prob.l; i++)
			if (target[i] == prob.y[i])
				correct++;
		return 100.0 * correct / prob.l;
	}

	const problem &prob_;
	const parameter &param_;
	const int nr_fold_;
	engine_choice &engines_;
	report &out_;
	carried_origins origins_;
	const bool shrink_from_start_;
	std::vector<problem_owner> training_;
	std::vector<int> target_;
};

// When the search ends: at largest_C, or once patience steps in a row
// have not raised the best accuracy, counted from the first step whose
// accuracy lies moved_by points or more from the first one's.
class stopping_rule {
public:
	explicit stopping_rule(int patience) : patience_(patience) {}

	// Whether the search goes on to C, after the steps recorded so far.
	bool more(double C) const { return first_ || (C <= largest_C && since_best_ < patience_); }
	// Whether some step's accuracy has moved moved_by away from the first.
	bool moved() const { return moved_; }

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
	const int patience_;
	bool first_ = true;
	double first_accuracy_ = 0;
	double best_ = -1;
	int since_best_ = 0;
	bool moved_ = false;
};

} // namespace

std::vector<search_step> search_cost(const problem &prob, const parameter &param, int nr_fold,
                                     double start_C, engine_choice &engines, report &out,
                                     const step_observer &observe, bool carry_origins)
{
	if (get_problem_labels(&prob, nullptr) < 2)
		return {};
	fold_steps steps(prob, param, nr_fold, engines, out, carry_origins, false);
	fold_points points;
	std::vector<search_step> path;
	stopping_rule rule(patience);
	for (double C = start_C; rule.more(C); C *= 2) {
		path.push_back(steps.run(C, path.empty() ? nullptr : &points, points));
		if (observe)
			observe(C, steps.target());
		rule.record(path.back().accuracy);
	}
	return path;
}

namespace {

// Each fold's point times ratio: the start at C of points that ended at
// C / ratio, for solutions that grow in proportion to C.
fold_points scaled(fold_points points, double ratio)
{
	for (std::vector<double> &point : points)
		for (double &v : point)
			v *= ratio;
	return points;
}

// The steps of the cheaper search in the order they run.  A step starts
// from the points where the folds ended at another C; dual points are
// scaled by the ratio of the Cs, since for small C the duals sit at their
// bound, which moves with C (the solvers clip them into the new box).  The
// weights are not: the unpenalized intercept of -B does not grow with C,
// and scaled weights were measured to cost more passes than unscaled ones.
class stepped_search {
public:
	stepped_search(const step_runner &steps, bool dual) : steps_(steps), dual_(dual) {}

	// The step at C from the points that ended at from_C (null: cold),
	// ending in to (which may be from).
	double run(double C, const fold_points *from, double from_C, fold_points &to)
	{
		if (from && dual_) {
			const fold_points start = scaled(*from, C / from_C);
			path_.push_back(steps_(C, &start, to));
		} else {
			path_.push_back(steps_(C, from, to));
		}
		return path_.back().accuracy;
	}

	bool visited(double C) const
	{
		return std::any_of(path_.begin(), path_.end(),
		                   [C](const search_step &s) { return s.C == C; });
	}

	const std::vector<search_step> &path() const { return path_; }

private:
	const step_runner &steps_;
	const bool dual_;
	std::vector<search_step> path_;
};

// A step of the search and the folds' points where it ended.
struct kept_step {
	double C = 0;
	double accuracy = -1;
	fold_points points;
};

// The coarse strides from start_C; returns the first step of the highest
// accuracy, with its points.
kept_step coarse_steps(stepped_search &search, double start_C)
{
	stopping_rule rule(coarse_patience);
	kept_step last, best;
	for (double C = start_C; rule.more(C); C *= rule.moved() ? coarse_stride : flat_stride) {
		const bool first = search.path().empty();
		last.accuracy = search.run(C, first ? nullptr : &last.points, last.C, last.points);
		last.C = C;
		rule.record(last.accuracy);
		if (last.accuracy > best.accuracy)
			best = last;
	}
	return best;
}

// From from, along the doubling grid by factor within [lowest_C,
// largest_C], while each step raises the accuracy of the last; returns
// the last step that did.
kept_step walk(stepped_search &search, kept_step from, double factor, double lowest_C)
{
	for (double C = from.C * factor; C >= lowest_C && C <= largest_C && !search.visited(C);
	     C *= factor) {
		kept_step next;
		next.accuracy = search.run(C, &from.points, from.C, next.points);
		next.C = C;
		if (!(next.accuracy > from.accuracy))
			break;
		from = std::move(next);
	}
	return from;
}

// From the best step up the doubling grid and then down from the best of
// that walk: once the walk up has raised the best, the C below it has
// run, and the walk down ends at once.
void refine_steps(stepped_search &search, const kept_step &best, double lowest_C)
{
	walk(search, walk(search, best, 2.0, lowest_C), 0.5, lowest_C);
}

// Whether the out-of-fold labels of one step lose to those of the best
// by no more than the sample's noise: of the instances where the two
// differ in being right, the best's surplus of right ones is within one
// standard deviation of a fair coin's over as many.
bool as_good_as(const std::vector<char> &right, const std::vector<char> &best_right)
{
	long worse = 0, better = 0;
	for (size_t i = 0; i < right.size(); i++) {
		worse += best_right[i] && !right[i];
		better += right[i] && !best_right[i];
	}
	return (double)(worse - better) <= std::sqrt((double)(worse + better));
}

// The C where the search on all the data starts: the smallest C of
// coarse_steps on a sample of sample_l out of whole_l instances that the
// sample cannot tell from their best (the walk on all the data refines
// it).  The loss sums over the instances, so the sample at C whole_l /
// sample_l would weigh it against the regularizer as all the data do at
// C; but the best C per instance falls as the instances grow, and with
// that factor the sample's best lay two or three doublings below that of
// all the data (the Debian text set, types 1 and 3), with its square root
// within one.
double sample_start(const sample_runner &on_sample, int whole_l, int sample_l, bool dual,
                    double start_C)
{
	const double scale = std::sqrt((double)whole_l / sample_l);
	std::vector<std::pair<double, std::vector<char>>> rights;
	const step_runner run = [&](double C, const fold_points *from, fold_points &to) {
		std::vector<char> right(sample_l);
		search_step step = on_sample(C * scale, from, to, right);
		step.C = C;
		rights.emplace_back(C, std::move(right));
		return step;
	};
	stepped_search search(run, dual);
	const double best = coarse_steps(search, start_C).C;
	std::sort(rights.begin(), rights.end());
	const auto at_best = std::find_if(rights.begin(), rights.end(),
	                                  [best](const auto &r) { return r.first == best; });
	for (const auto &r : rights)
		if (as_good_as(r.second, at_best->second))
			return r.first;
	return best;
}

} // namespace

std::vector<int> search_sample(int l)
{
	std::vector<int> sample;
	for (int i = 0; i < l; i += sample_stride)
		sample.push_back(i);
	return sample;
}

std::vector<search_step> cheaper_search(const step_runner &run, const sample_runner &on_sample,
                                        const std::vector<int> &y, bool dual, double start_C)
{
	const std::vector<int> sample = search_sample((int)y.size());
	std::vector<int> sample_y;
	for (const int i : sample)
		sample_y.push_back(y[i]);
	const bool two_classes = std::any_of(sample_y.begin(), sample_y.end(),
	                                     [&](int label) { return label != sample_y[0]; });
	if ((int)sample.size() < smallest_sample || !two_classes)
		return refined_search(run, dual, start_C);
	return search_around(
		run, dual,
		sample_start(on_sample, (int)y.size(), (int)sample.size(), dual, start_C), start_C);
}

std::vector<search_step> search_cost_refined(const problem &prob, const parameter &param,
                                             int nr_fold, double start_C, engine_choice &engines,
                                             report &out, const step_observer &observe,
                                             bool carry_origins)
{
	if (get_problem_labels(&prob, nullptr) < 2)
		return {};
	fold_steps steps(prob, param, nr_fold, engines, out, carry_origins, true);
	const step_runner run = [&](double C, const fold_points *from, fold_points &to) {
		const search_step step = steps.run(C, from, to);
		if (observe)
			observe(C, steps.target());
		return step;
	};
	std::vector<int> sample_y;
	std::vector<feature_node *> sample_x;
	for (const int i : search_sample(prob.l)) {
		sample_y.push_back(prob.y[i]);
		sample_x.push_back(prob.x[i]);
	}
	const problem_owner sample(sample_y, std::move(sample_x), prob.n, prob.bias);
	fold_steps sample_steps(sample.prob(), param, nr_fold, engines, out, carry_origins, false);
	const sample_runner on_sample = [&](double C, const fold_points *from, fold_points &to,
	                                    std::vector<char> &right) {
		const search_step step = sample_steps.run(C, from, to);
		for (size_t i = 0; i < sample_y.size(); i++)
			right[i] = sample_steps.target()[i] == sample_y[i];
		return step;
	};
	return cheaper_search(run, on_sample, std::vector<int>(prob.y, prob.y + prob.l),
	                      dual_point(param.solver_type), start_C);
}

std::vector<search_step> search_around(const step_runner &run, bool dual, double first_C,
                                       double lowest_C)
{
	stepped_search search(run, dual);
	kept_step first;
	first.C = first_C;
	first.accuracy = search.run(first_C, nullptr, 0, first.points);
	refine_steps(search, first, lowest_C);
	return search.path();
}

std::vector<search_step> refined_search(const step_runner &run, bool dual, double start_C)
{
	stepped_search search(run, dual);
	refine_steps(search, coarse_steps(search, start_C), start_C);
	return search.path();
}

double cost_search_start(const problem *prob, const parameter *param)
{
	return derived_start(*prob, param->solver_type);
}

search_step best_in_order_of_C(std::vector<search_step> &steps)
{
	std::sort(steps.begin(), steps.end(),
	          [](const search_step &a, const search_step &b) { return a.C < b.C; });
	search_step best{NAN, NAN, 0};
	// Strictly better only: a tie keeps the smaller C.
	for (const search_step &step : steps)
		if (!(step.accuracy <= best.accuracy))
			best = step;
	return best;
}

namespace {

// The steps into a malloc'ed path of columns doubles per step (C, the
// accuracy and, with three, the passes), in order of C, and the best of
// them into best_C and best_accuracy; returns the best step.
search_step write_path(std::vector<search_step> steps, size_t columns, double **path,
                       double *best_C, double *best_accuracy)
{
	const search_step best = best_in_order_of_C(steps);
	*path = malloc_array<double>(columns * steps.size());
	for (size_t s = 0; s < steps.size(); s++) {
		double *row = *path + columns * s;
		row[0] = steps[s].C;
		row[1] = steps[s].accuracy;
		if (columns > 2)
			row[2] = (double)steps[s].passes;
	}
	*best_C = best.C;
	*best_accuracy = best.accuracy;
	return best;
}

// The C a search starts from: start_C, or the derived one when it is 0 or
// less.
double first_C(const problem &prob, const parameter &param, double start_C)
{
	return start_C > 0 ? start_C : cost_search_start(&prob, &param);
}

} // namespace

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
	report out(vordane_print_string);
	const std::vector<search_step> steps =
		search_cost(prob, param, nr_fold, first_C(prob, param, start_C), engines, out, {});
	write_path(steps, 2, path, best_C, best_accuracy);
	return (int)steps.size();
}

int cost_search_model(const problem *prob, const parameter *param, int nr_fold, double start_C,
                      unsigned seed, int nr_thread, double *best_C, double *best_accuracy,
                      double **path, model **best_model)
{
	engine_choice engines(seed, nr_thread);
	return cost_search_model_on(*prob, *param, nr_fold, start_C, engines, best_C, best_accuracy,
	                            path, best_model);
}

int cost_search_model_on(const problem &prob, const parameter &param, int nr_fold, double start_C,
                         engine_choice &engines, double *best_C, double *best_accuracy,
                         double **path, model **best_model)
{
	report out(vordane_print_string);
	const std::vector<search_step> steps = search_cost_refined(
		prob, param, nr_fold, first_C(prob, param, start_C), engines, out, {});
	const search_step best = write_path(steps, 3, path, best_C, best_accuracy);
	if (best_model) {
		parameter at_best = param;
		at_best.C = best.C;
		*best_model = steps.empty() ? nullptr : train_on(&prob, &at_best, engines);
	}
	return (int)steps.size();
}
