// The training driver: groups the labels into classes, derives per-class
// costs and reduces the task to two-class sub-problems (or one
// Crammer-Singer problem), each handed to the solver of its type.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "model_ptr.h"
#include "model_shape.h"
#include "problem_owner.h"
#include "record_arrays.h"
#include "solvers/solvers.h"
#include "training/train_across.h"
#include "training/train_driver.h"

namespace {

// The classes in order of first appearance and the instances ordered by
// class, keeping the problem's order within each class.  known, the
// labels of the whole data when prob is one process's part of it, come
// first in their order, whether the part holds them or not.
struct class_groups {
	std::vector<int> label; // distinct labels
	std::vector<int> count; // instances per class
	std::vector<int> start; // first position of each class in perm
	std::vector<int> perm;  // instance numbers ordered by class
};

class_groups group_classes(const problem &prob, const std::vector<int> &known)
{
	class_groups g;
	g.label = known;
	g.count.assign(known.size(), 0);
	g.label.reserve(16);
	g.count.reserve(16);
	std::vector<int> class_of(prob.l);
	for (int i = 0; i < prob.l; i++) {
		const int y = prob.y[i];
		size_t k = 0;
		while (k < g.label.size() && g.label[k] != y)
			k++;
		if (k == g.label.size()) {
			g.label.push_back(y);
			g.count.push_back(0);
		}
		g.count[k]++;
		class_of[i] = (int)k;
	}
	g.start.assign(g.label.size(), 0);
	for (size_t k = 1; k < g.label.size(); k++)
		g.start[k] = g.start[k - 1] + g.count[k - 1];
	g.perm.resize(prob.l);
	std::vector<int> next = g.start; // counting sort
	for (int i = 0; i < prob.l; i++)
		g.perm[next[class_of[i]]++] = i;
	return g;
}

// C for every class, multiplied by the factor of each weight entry that
// names it; entries naming no class are reported and ignored.
std::vector<double> class_costs(const parameter &param, const std::vector<int> &label)
{
	std::vector<double> cost(label.size(), param.C);
	for (int i = 0; i < param.nr_weight; i++) {
		const auto it = std::find(label.begin(), label.end(), param.weight_label[i]);
		if (it == label.end())
			fprintf(stderr,
			        "warning: class label %d specified in weight is not found\n",
			        param.weight_label[i]);
		else
			cost[it - label.begin()] *= param.weight[i];
	}
	return cost;
}

// The instances of whole in the order of perm.
problem_owner reordered(const problem &whole, const std::vector<int> &perm)
{
	std::vector<int> y(whole.l);
	std::vector<feature_node *> x(whole.l);
	for (int i = 0; i < whole.l; i++) {
		y[i] = whole.y[perm[i]];
		x[i] = whole.x[perm[i]];
	}
	return problem_owner(std::move(y), std::move(x), whole.n, whole.bias);
}

// The problem in class order, read by every class's task: the rows, the
// labels (kept only for the column problem's copy), the column problem of
// the L1-regularized types and the blocks of the trust-region sums, which
// run over the columns too where the parallel engine's pool (null for the
// serial engine) has threads to spare for them.
struct class_ordered {
	problem_owner rows;
	std::unique_ptr<const column_problem> columns;
	std::vector<int> starts;
	std::unique_ptr<const feature_columns> sum_columns;

	// given: the blocks of a process's part (see process_group), or empty;
	// classes: how many there are.
	class_ordered(const problem &whole, const std::vector<int> &perm, const parameter &param,
	              thread_pool *pool, const std::vector<int> &given, size_t classes)
		: rows(reordered(whole, perm))
	{
		const int type = param.solver_type;
		if (type == L1R_L2LOSS_SVC || type == L1R_LR)
			columns = std::make_unique<const column_problem>(prob());
		if (type != L2R_LR && type != L2R_L2LOSS_SVC)
			return;
		if (!given.empty() || !pool) {
			starts = given.empty() ? block_starts(prob(), false) : given;
			return;
		}
		const std::vector<int64_t> before = nonzeros_before(prob());
		starts = nonzero_blocks(before, prob().n);
		// One sub-problem for two classes, one a class for more.
		const int subproblems = classes == 2 ? 1 : (int)classes;
		if (sums_by_columns(starts, subproblems, pool))
			try {
				sum_columns = std::make_unique<const feature_columns>(prob(),
				                                                      before, pool);
			} catch (const std::bad_alloc &) {
				// The sums over the rows have the same bits, in less memory.
			}
	}

	const problem &prob() const { return rows.prob(); }
};

// The rows of the class-ordered problem with labels of their own, +1 at
// positions [begin, end) and -1 elsewhere: one class against the rest.
problem_owner one_against_rest(const problem &rows, int begin, int end)
{
	std::vector<int> y(rows.l);
	for (int i = 0; i < rows.l; i++)
		y[i] = i >= begin && i < end ? +1 : -1;
	return problem_owner(std::move(y), rows);
}

// The numbers of +1 instances and of all instances, over every process
// when across sums over processes.
struct class_sizes {
	int64_t pos;
	int64_t all;
};

class_sizes count_classes(const problem *prob, const std::vector<int> &starts,
                          const process_sum *across)
{
	const auto positives = [prob](int begin, int end) {
		int64_t pos = 0;
		for (int i = begin; i < end; i++)
			if (prob->y[i] == +1)
				pos++;
		return pos;
	};
	if (!across)
		return {positives(0, prob->l), prob->l};
	// Counted per block, as the hook adds; exact below 2^53.
	instance_blocks blocks(starts, 2, nullptr, across);
	double sizes[2];
	blocks.sum_vectors(sizes, [&](int b, double *v) {
		v[0] = (double)positives(blocks.begin(b), blocks.end(b));
		v[1] = blocks.end(b) - blocks.begin(b);
	});
	return {(int64_t)sizes[0], (int64_t)sizes[1]};
}

// Trains the two-class problem labelled +1/-1 into prob->n weights of w,
// from start; with across, prob is this process's part of it.
void train_one(const problem *prob, const class_ordered &data, const parameter *param, double *w,
               double cost_pos, double cost_neg, const solver_entries &solvers, task_context &task,
               const process_sum *across, const solver_start &start)
{
	const class_sizes size = count_classes(prob, data.starts, across);
	const int64_t neg = size.all - size.pos;
	// The primal solvers stop on a gradient norm relative to its start,
	// scaled by the share of the smaller class.
	const double primal_tol = param->eps * (double)std::min(size.pos, neg) / (double)size.all;
	const problem *cols = data.columns ? &data.columns->prob() : nullptr;

	switch (param->solver_type) {
	case L2R_LR: {
		l2r_lr_fun objective(prob, cost_pos, cost_neg, data.starts, task.pool, across,
		                     task.stop, data.sum_columns.get());
		solvers.l2r_primal(objective, primal_tol, primal_max_iter, task, w, start);
		break;
	}
	case L2R_L2LOSS_SVC: {
		l2r_l2_svc_fun objective(prob, cost_pos, cost_neg, data.starts, task.pool, across,
		                         task.stop, data.sum_columns.get());
		solvers.l2r_primal(objective, primal_tol, primal_max_iter, task, w, start);
		break;
	}
	case L2R_L2LOSS_SVC_DUAL:
	case L2R_L1LOSS_SVC_DUAL:
		solvers.l2r_l1l2_svc(prob, w, param->eps, cost_pos, cost_neg, param->solver_type,
		                     task, start);
		break;
	case L1R_L2LOSS_SVC:
		solvers.l1r_l2_svc(cols, prob->y, w, primal_tol, cost_pos, cost_neg, task, start);
		break;
	case L1R_LR:
		solvers.l1r_lr(cols, prob->y, w, primal_tol, cost_pos, cost_neg, task, start);
		break;
	default:
		fprintf(stderr, "Error: unknown solver_type\n");
		break;
	}
}

// A sub-problem's dual start and end, in class order, from and for the
// duals of a training point, which are kept by instance: position p of the
// sub-problem is instance perm[p], whose width duals sit at
// point[offset + perm[p] * width] on.
class dual_slice {
public:
	dual_slice(const training_point &point, const std::vector<int> &perm, size_t offset,
	           size_t width)
		: point_(point), perm_(perm), offset_(offset), width_(width)
	{
		if (point.start) {
			start_.resize(perm.size() * width);
			for (size_t p = 0; p < perm.size(); p++)
				std::copy_n(at(point.start, p), width, &start_[p * width]);
		}
		if (point.end)
			end_.resize(perm.size() * width);
	}

	solver_start solver()
	{
		solver_start start{nullptr, start_.empty() ? nullptr : start_.data(),
		                   end_.empty() ? nullptr : end_.data(), point_.passes};
		start.shrink_from_start = point_.shrink_from_start;
		return start;
	}

	// Puts the sub-problem's end into the training point's.
	void store() const
	{
		if (point_.end)
			for (size_t p = 0; p < perm_.size(); p++)
				std::copy_n(&end_[p * width_], width_, at(point_.end, p));
	}

private:
	template <class T> T *at(T *duals, size_t p) const
	{
		return duals + offset_ + (size_t)perm_[p] * width_;
	}

	const training_point point_;
	const std::vector<int> &perm_;
	const size_t offset_, width_;
	std::vector<double> start_, end_;
};

// One column per class, trained all at once.
void train_crammer_singer(const class_ordered &data, const class_groups &g,
                          const std::vector<double> &cost, const parameter &param,
                          const solver_entries &solvers, const engine &e,
                          const training_point &point, model &m)
{
	const size_t nr_class = g.label.size();
	m.w = malloc_array<double>((size_t)data.prob().n * nr_class);
	std::vector<int> class_of(data.prob().l);
	for (size_t k = 0; k < nr_class; k++)
		for (int i = g.start[k]; i < g.start[k] + g.count[k]; i++)
			class_of[i] = (int)k;
	const problem_owner classes(std::move(class_of), data.prob());
	dual_slice duals(point, g.perm, 0, nr_class);
	e.run_tasks(1, [&](int, task_context &task) {
		solvers.mcsvm_cs(&classes.prob(), (int)nr_class, cost.data(), param.eps,
		                 mcsvm_max_iter, m.w, task, duals.solver());
	});
	duals.store();
}

// Column k of a point laid out as model.w (columns wide), when there is
// a point.
std::vector<double> weight_column(const double *point, size_t n, size_t columns, size_t k)
{
	std::vector<double> w;
	if (point)
		for (size_t j = 0; j < n; j++)
			w.push_back(point[j * columns + k]);
	return w;
}

// Column k from the sub-problem in which class k stands against the rest;
// the rest share the plain C, whatever their own class weights.  A
// two-class problem is the first class against the second, in one column.
// The weights of a primal type's point are laid out as the model's, the
// duals of column k start at k * l.
void train_one_vs_rest(const class_ordered &data, const class_groups &g,
                       const std::vector<double> &cost, const parameter &param,
                       const solver_entries &solvers, const engine &e, const process_sum *across,
                       const training_point &point, model &m)
{
	const size_t nr_class = g.label.size();
	const size_t n = (size_t)data.prob().n;
	const size_t l = (size_t)data.prob().l;
	const size_t columns = nr_class == 2 ? 1 : nr_class;
	const bool dual = dual_point(param.solver_type);
	const training_point primal_part = dual ? training_point() : point;
	const training_point dual_part =
		dual ? point : training_point{nullptr, nullptr, point.passes};
	m.w = malloc_array<double>(n * columns);
	e.run_tasks((int)columns, [&](int k, task_context &task) {
		const problem_owner sub =
			one_against_rest(data.prob(), g.start[k], g.start[k] + g.count[k]);
		const double cost_rest = nr_class == 2 ? cost[1] : param.C;
		const double cost_k = columns == 1 ? cost[0] : cost[k];
		const std::vector<double> w0 = weight_column(primal_part.start, n, columns, k);
		dual_slice duals(dual_part, g.perm, k * l, 1);
		solver_start start = duals.solver();
		start.w = w0.empty() ? nullptr : w0.data();
		start.origin = primal_part.origin ? primal_part.origin + k : nullptr;
		start.origin_end = primal_part.origin_end ? primal_part.origin_end + k : nullptr;
		std::vector<double> w(n);
		train_one(&sub.prob(), data, &param, w.data(), cost_k, cost_rest, solvers, task,
		          across, start);
		for (size_t j = 0; j < n; j++)
			m.w[j * columns + k] = w[j];
		duals.store();
	});
	if (primal_part.end)
		std::copy_n(m.w, n * columns, primal_part.end);
}

} // namespace

const solver_entries library_solvers = {solve_l2r_primal, solve_l2r_l1l2_svc, solve_mcsvm_cs,
                                        solve_l1r_l2_svc, solve_l1r_lr};

model *train_with_solvers(const problem *prob, const parameter *param,
                          const solver_entries &solvers, const engine &e,
                          const process_group *group, const training_point &point)
{
	model_ptr owner(new_empty_model());
	model *m = owner.get();
	m->param = *param;
	m->bias = prob->bias;
	m->nr_feature = prob->bias >= 0 ? prob->n - 1 : prob->n;

	const class_groups g = group_classes(*prob, group ? group->labels : std::vector<int>{});
	const size_t nr_class = g.label.size();
	if (group && nr_class != group->labels.size())
		throw std::invalid_argument(
			"a label of this process is missing from the group's labels");
	m->nr_class = (int)nr_class;
	m->label = malloc_array<int>(nr_class);
	std::copy(g.label.begin(), g.label.end(), m->label);

	const std::vector<double> cost = class_costs(*param, g.label);
	const class_ordered data(*prob, g.perm, *param, e.pool(),
	                         group ? group->starts : std::vector<int>{}, nr_class);
	if (param->solver_type == MCSVM_CS)
		train_crammer_singer(data, g, cost, *param, solvers, e, point, *m);
	else
		train_one_vs_rest(data, g, cost, *param, solvers, e, group ? &group->sum : nullptr,
		                  point, *m);
	return owner.release();
}

model *train_on(const problem *prob, const parameter *param, engine_choice &engines,
                const training_point &point)
{
	report out(vordane_print_string);
	return train_with_solvers(prob, param, library_solvers, engines.start(out), nullptr, point);
}

model *train(const problem *prob, const parameter *param)
{
	engine_choice engines = engine_choice::process_rand();
	return train_on(prob, param, engines);
}

model *train_seeded(const problem *prob, const parameter *param, unsigned seed)
{
	engine_choice engines(seed, 0);
	return train_on(prob, param, engines);
}

model *train_parallel(const problem *prob, const parameter *param, unsigned seed, int nr_thread)
{
	// Fewer than one thread is the parallel engine on the calling thread.
	engine_choice engines(seed, std::max(nr_thread, 1));
	return train_on(prob, param, engines);
}

size_t training_point_size(const problem *prob, const parameter *param)
{
	const int nr_class = get_problem_labels(prob, nullptr);
	const size_t columns = (size_t)weight_columns(nr_class, param->solver_type);
	if (!dual_point(param->solver_type))
		return (size_t)prob->n * columns;
	return (size_t)prob->l * columns;
}

model *train_from(const problem *prob, const parameter *param, unsigned seed, int nr_thread,
                  const double *start, double *end)
{
	engine_choice engines(seed, nr_thread);
	return train_on(prob, param, engines, {start, end});
}
