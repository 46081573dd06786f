// The training driver: groups the labels into classes, derives per-class
// costs and reduces the task to two-class sub-problems (or one
// Crammer-Singer problem), each handed to the solver of its type.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model_ptr.h"
#include "record_arrays.h"
#include "solvers/solvers.h"
#include "train_driver.h"

namespace {

// The classes in order of first appearance and the instances ordered by
// class, keeping the problem's order within each class.
struct class_groups {
	std::vector<int> label; // distinct labels
	std::vector<int> count; // instances per class
	std::vector<int> start; // first position of each class in perm
	std::vector<int> perm;  // instance numbers ordered by class
};

class_groups group_classes(const problem &prob)
{
	class_groups g;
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

// The problem's rows in class order; labels are written per sub-problem.
struct sub_problem {
	std::vector<int> y;
	std::vector<feature_node *> x;
	problem prob;

	sub_problem(const problem &whole, const std::vector<int> &perm) : y(whole.l), x(whole.l)
	{
		for (int i = 0; i < whole.l; i++)
			x[i] = whole.x[perm[i]];
		prob = {whole.l, whole.n, y.data(), x.data(), whole.bias};
	}

	// Labels positions [begin, end) with in_label and all others with out_label.
	void label_range(int begin, int end, int in_label, int out_label)
	{
		for (int i = 0; i < prob.l; i++)
			y[i] = i >= begin && i < end ? in_label : out_label;
	}
};

// The column problem of the rows in class order for the L1-regularized
// types, built once per training call and read by every class's solver;
// null for the other types, which read the rows.
std::unique_ptr<const column_problem> columns_of(const problem &rows, const parameter &param)
{
	if (param.solver_type != L1R_L2LOSS_SVC && param.solver_type != L1R_LR)
		return nullptr;
	return std::make_unique<const column_problem>(rows);
}

// Trains the two-class problem labelled +1/-1 into prob->n weights of w;
// cols holds the same instances by feature, for the L1-regularized types.
void train_one(const problem *prob, const problem *cols, const parameter *param, double *w,
               double cost_pos, double cost_neg, const solver_entries &solvers)
{
	int pos = 0;
	for (int i = 0; i < prob->l; i++)
		if (prob->y[i] == +1)
			pos++;
	const int neg = prob->l - pos;
	// The primal solvers stop on a gradient norm relative to its start,
	// scaled by the share of the smaller class.
	const double primal_tol = param->eps * (double)std::min(pos, neg) / (double)prob->l;

	switch (param->solver_type) {
	case L2R_LR: {
		l2r_lr_fun objective(prob, cost_pos, cost_neg);
		solvers.l2r_primal(objective, primal_tol, primal_max_iter, vordane_print_string, w);
		break;
	}
	case L2R_L2LOSS_SVC: {
		l2r_l2_svc_fun objective(prob, cost_pos, cost_neg);
		solvers.l2r_primal(objective, primal_tol, primal_max_iter, vordane_print_string, w);
		break;
	}
	case L2R_L2LOSS_SVC_DUAL:
	case L2R_L1LOSS_SVC_DUAL:
		solvers.l2r_l1l2_svc(prob, w, param->eps, cost_pos, cost_neg, param->solver_type);
		break;
	case L1R_L2LOSS_SVC:
		solvers.l1r_l2_svc(cols, prob->y, w, primal_tol, cost_pos, cost_neg);
		break;
	case L1R_LR:
		solvers.l1r_lr(cols, prob->y, w, primal_tol, cost_pos, cost_neg);
		break;
	default:
		fprintf(stderr, "Error: unknown solver_type\n");
		break;
	}
}

// One column per class, trained all at once.
void train_crammer_singer(sub_problem &sub, const class_groups &g, const std::vector<double> &cost,
                          const parameter &param, const solver_entries &solvers, model &m)
{
	const size_t nr_class = g.label.size();
	m.w = malloc_array<double>((size_t)sub.prob.n * nr_class);
	for (size_t k = 0; k < nr_class; k++)
		for (int i = g.start[k]; i < g.start[k] + g.count[k]; i++)
			sub.y[i] = (int)k;
	solvers.mcsvm_cs(&sub.prob, (int)nr_class, cost.data(), param.eps, mcsvm_max_iter, m.w);
}

// Column k from the sub-problem in which class k stands against the rest;
// the rest share the plain C, whatever their own class weights.
void train_one_vs_rest(sub_problem &sub, const problem *cols, const class_groups &g,
                       const std::vector<double> &cost, const parameter &param,
                       const solver_entries &solvers, model &m)
{
	const size_t nr_class = g.label.size();
	const size_t n = (size_t)sub.prob.n;
	m.w = malloc_array<double>(n * nr_class);
	std::vector<double> scratch(n);
	for (size_t k = 0; k < nr_class; k++) {
		sub.label_range(g.start[k], g.start[k] + g.count[k], +1, -1);
		train_one(&sub.prob, cols, &param, scratch.data(), cost[k], param.C, solvers);
		for (size_t j = 0; j < n; j++)
			m.w[j * nr_class + k] = scratch[j];
	}
}

} // namespace

const solver_entries library_solvers = {solve_l2r_primal, solve_l2r_l1l2_svc, solve_mcsvm_cs,
                                        solve_l1r_l2_svc, solve_l1r_lr};

model *train_with_solvers(const problem *prob, const parameter *param,
                          const solver_entries &solvers)
{
	model_ptr owner(new_empty_model());
	model *m = owner.get();
	m->param = *param;
	m->bias = prob->bias;
	m->nr_feature = prob->bias >= 0 ? prob->n - 1 : prob->n;

	const class_groups g = group_classes(*prob);
	const size_t nr_class = g.label.size();
	m->nr_class = (int)nr_class;
	m->label = malloc_array<int>(nr_class);
	std::copy(g.label.begin(), g.label.end(), m->label);

	const std::vector<double> cost = class_costs(*param, g.label);
	sub_problem sub(*prob, g.perm);
	const std::unique_ptr<const column_problem> columns = columns_of(sub.prob, *param);
	const problem *cols = columns ? &columns->prob : nullptr;

	if (param->solver_type == MCSVM_CS) {
		train_crammer_singer(sub, g, cost, *param, solvers, *m);
	} else if (nr_class == 2) {
		m->w = malloc_array<double>((size_t)prob->n);
		sub.label_range(0, g.count[0], +1, -1);
		train_one(&sub.prob, cols, param, m->w, cost[0], cost[1], solvers);
	} else {
		train_one_vs_rest(sub, cols, g, cost, *param, solvers, *m);
	}
	return owner.release();
}

model *train(const problem *prob, const parameter *param)
{
	return train_with_solvers(prob, param, library_solvers);
}
