// What train_one hands to each solver: the driver runs here with
// recorders in place of the library's solvers, or with watchers around
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "serial_task.h"
#include "training/train_driver.h"

namespace {

// Swaps the solvers behind train_with_solvers for functions that log what they are handed, then
// checks the log against values worked out in the tests. The recorders solve nothing: each
// overwrites last, so a test resets it before training and reads it afterwards. The watchers run
// the real L1-regularized solvers and append an entry per call to l1r_calls, which must also be
// cleared before each run.
struct call {
	std::string solver;
	double tol = 0;
	int max_iter = 0;
};
call last;

// Stands in for a solution, so that w holds defined values when a recorder returns.
void zero(double *w, int n)
{
	for (int j = 0; j < n; j++)
		w[j] = 0;
}

void record_primal(function &objective, double eps, int max_iter, task_context &task, double *w,
                   const solver_start &)
{
	// The print hook is folded into the solver name, so a driver that passes on a different report
	// fails the plain comparison with "tron".
	last = {task.out.prints_to(vordane_print_string) ? "tron" : "tron without print hook", eps,
	        max_iter};
	zero(w, objective.get_nr_variable());
}

void record_dual(const problem *prob, double *w, double eps, double, double, int type,
                 task_context &, const solver_start &)
{
	// One entry serves both dual types, so the type argument decides the name. No iteration limit
	// is handed over, hence the 0.
	last = {type == L2R_L1LOSS_SVC_DUAL ? "dual l1" : "dual l2", eps, 0};
	zero(w, prob->n);
}

void record_mcsvm_cs(const problem *prob, int nr_class, const double *, double eps, int max_iter,
                     double *w, task_context &, const solver_start &)
{
	last = {"crammer singer", eps, max_iter};
	// This solver fills the weights of all classes in one call, so w has n * nr_class elements
	// instead of n.
	zero(w, prob->n * nr_class);
}

void record_l1r_l2_svc(const problem *col_prob, const int *, double *w, double tol, double, double,
                       task_context &, const solver_start &)
{
	last = {"l1r l2", tol, 0};
	zero(w, col_prob->n);
}

void record_l1r_lr(const problem *col_prob, const int *, double *w, double tol, double, double,
                   task_context &, const solver_start &)
{
	last = {"l1r lr", tol, 0};
	zero(w, col_prob->n);
}

const solver_entries recorders = {record_primal, record_dual, record_mcsvm_cs, record_l1r_l2_svc,
                                  record_l1r_lr};

model *train_recorded(const problem *prob, const parameter *param)
{
	// The engine is built from these two locals, so they are declared here to last through the
	// training call.
	random_source random = random_source::process_rand();
	report out(vordane_print_string);
	return train_with_solvers(prob, param, recorders, engine::serial(random, out));
}

TEST(TrainOne, ScalesTheToleranceOfThePrimalSolversOnly)
{
	std::vector<std::vector<double>> rows;
	std::vector<int> labels;
	// 30 of the 100 rows are +1, so a scaled tolerance is 0.01 * 30 / 100 = 0.003, while an
	// unscaled one stays 0.01.
	for (int i = 0; i < 100; i++) {
		rows.push_back({1.0 + i % 3, -1.0});
		labels.push_back(i < 30 ? +1 : -1);
	}
	owned_problem p(rows, labels);
	const struct {
		int type;
		const char *solver;
		double tol;
		int max_iter;
	} cases[] = {
		{L2R_LR, "tron", 0.003, 1000},
		{L2R_L2LOSS_SVC, "tron", 0.003, 1000},
		{L2R_L2LOSS_SVC_DUAL, "dual l2", 0.01, 0},
		{L2R_L1LOSS_SVC_DUAL, "dual l1", 0.01, 0},
		{L1R_L2LOSS_SVC, "l1r l2", 0.003, 0},
		{L1R_LR, "l1r lr", 0.003, 0},
		{MCSVM_CS, "crammer singer", 0.01, 100000},
	};
	for (const auto &c : cases) {
		// Without the reset, a solver that was never called could pass on the values left by the
		// case before.
		last = {};
		parameter param = make_param(c.type, 1, 0.01);
		model *m = train_recorded(&p.prob, &param);
		EXPECT_EQ(last.solver, c.solver) << c.type;
		EXPECT_DOUBLE_EQ(last.tol, c.tol) << c.type;
		EXPECT_EQ(last.max_iter, c.max_iter) << c.type;
		free_and_destroy_model(&m);
	}
}

// The (1-based instance number, value) entries of every column.
using column_entries = std::vector<std::vector<std::pair<int, double>>>;

// Copies the entries out, so that a later change to the nodes shows up when two results are
// compared.
column_entries entries_of(const problem &cols)
{
	column_entries entries(cols.n);
	for (int j = 0; j < cols.n; j++)
		for (const feature_node *x = cols.x[j]; x->index != -1; x++)
			entries[j].push_back({x->index, x->value});
	return entries;
}

// What one L1-regularized solver was handed, and whether its columns were
// still the same when it returned.
struct l1r_call {
	// Kept for its address only: the test compares it between calls and does not follow it.
	const problem *cols;
	column_entries entries;
	std::vector<int> y;
	bool columns_kept;
};
std::vector<l1r_call> l1r_calls;

// Runs the library's solver between two looks at the columns.
template <decltype(&solve_l1r_lr) solve> void watch(const problem *cols, const int *y, double *w,
                                                    double tol, double cost_pos, double cost_neg,
                                                    task_context &task, const solver_start &start)
{
	l1r_call c{cols, entries_of(*cols), std::vector<int>(y, y + cols->l), false};
	solve(cols, y, w, tol, cost_pos, cost_neg, task, start);
	// A solver may alter the entries while it works, but they must compare equal to the first copy
	// once it returns.
	c.columns_kept = entries_of(*cols) == c.entries;
	l1r_calls.push_back(std::move(c));
}

const solver_entries watchers = {solve_l2r_primal, solve_l2r_l1l2_svc, solve_mcsvm_cs,
                                 watch<solve_l1r_l2_svc>, watch<solve_l1r_lr>};

TEST(TrainOne, L1rClassesShareOneUnchangedColumnProblemOfTheRowsInClassOrder)
{
	const struct {
		int type;
		std::vector<int> classes;
		double bias;
	} cases[] = {
		{L1R_L2LOSS_SVC, {4, 2, 9}, -1}, {L1R_L2LOSS_SVC, {1, -1}, 1},
		{L1R_LR, {4, 2, 9, 6}, 1},       {L1R_LR, {1, -1}, -1},
		{L1R_L2LOSS_SVC, {7}, 1},
	};
	uint32_t seed = 5;
	for (const auto &c : cases) {
		SCOPED_TRACE("solver " + std::to_string(c.type) + " classes " +
		             std::to_string(c.classes.size()) + " bias " + std::to_string(c.bias));
		const owned_problem p =
			owned_problem::random(25, 6, c.classes, seed++, 0.4, c.bias);
		// The classes in order of first appearance and the instances ordered
		// by class, here by a scan per class.
		std::vector<int> seen, order;
		for (int y : p.y)
			if (std::find(seen.begin(), seen.end(), y) == seen.end())
				seen.push_back(y);
		for (int label : seen)
			for (int i = 0; i < p.prob.l; i++)
				if (p.y[i] == label)
					order.push_back(i);
		// The transpose built by hand: feature index f goes to column f - 1, and the row at
		// position s of the class order becomes instance s + 1. If order[0] is 7, row 7 is
		// instance 1. Walking s upwards leaves each column sorted by instance number.
		column_entries expected(p.prob.n);
		for (int s = 0; s < p.prob.l; s++)
			for (const feature_node *x = p.prob.x[order[s]]; x->index != -1; x++)
				expected[x->index - 1].push_back({s + 1, x->value});

		const parameter param = make_param(c.type, 2, 0.01);
		l1r_calls.clear();
		srand(1);
		const print_capture quiet;
		serial_task task;
		const model_ptr m(train_with_solvers(&p.prob, &param, watchers,
		                                     engine::serial(task.random, task.out)));

		// Two classes need a single solver call, with the first label seen as +1; otherwise there
		// is one call per class, so four classes give 4 and one class gives 1.
		const size_t K = seen.size() == 2 ? 1 : seen.size();
		// Fatal on a mismatch, because the loop below indexes l1r_calls up to K.
		ASSERT_EQ(l1r_calls.size(), K);
		for (size_t k = 0; k < K; k++) {
			SCOPED_TRACE("class " + std::to_string(k));
			const l1r_call &call = l1r_calls[k];
			// Equal addresses show that the classes share one column problem instead of each
			// getting its own copy.
			EXPECT_EQ(call.cols, l1r_calls[0].cols);
			EXPECT_EQ(call.entries, expected);
			EXPECT_TRUE(call.columns_kept);
			ASSERT_EQ(call.y.size(), order.size());
			for (size_t s = 0; s < order.size(); s++)
				EXPECT_EQ(call.y[s], p.y[order[s]] == seen[k] ? +1 : -1)
					<< "instance " << s + 1;
		}
	}
}

TEST(TrainOne, UnknownSolverTypeIsReportedOnStandardError)
{
	owned_problem p({{1}, {-1}}, {1, -1});
	// Type 9 matches no solver, so last.solver must still be empty after the run.
	parameter param = make_param(9);
	last = {};
	testing::internal::CaptureStderr();
	model *m = train_recorded(&p.prob, &param);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: unknown solver_type\n");
	EXPECT_EQ(last.solver, "");
	free_and_destroy_model(&m);
}

} // namespace
