// What train_one hands to each solver: the driver runs here with
// recorders in place of the library's solvers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures.h"
#include "train_driver.h"

namespace {

struct call {
	std::string solver;
	double tol = 0;
	int max_iter = 0;
};
call last;

void zero(double *w, int n)
{
	for (int j = 0; j < n; j++)
		w[j] = 0;
}

void record_primal(function &objective, double eps, int max_iter, void (*print)(const char *),
                   double *w)
{
	last = {print == vordane_print_string ? "tron" : "tron without print hook", eps, max_iter};
	zero(w, objective.get_nr_variable());
}

void record_dual(const problem *prob, double *w, double eps, double, double, int type)
{
	last = {type == L2R_L1LOSS_SVC_DUAL ? "dual l1" : "dual l2", eps, 0};
	zero(w, prob->n);
}

void record_mcsvm_cs(const problem *prob, int nr_class, const double *, double eps, int max_iter,
                     double *w)
{
	last = {"crammer singer", eps, max_iter};
	zero(w, prob->n * nr_class);
}

void record_l1r_l2_svc(const problem *col_prob, const int *, double *w, double tol, double, double)
{
	last = {"l1r l2", tol, 0};
	zero(w, col_prob->n);
}

void record_l1r_lr(const problem *col_prob, const int *, double *w, double tol, double, double)
{
	last = {"l1r lr", tol, 0};
	zero(w, col_prob->n);
}

const solver_entries recorders = {record_primal, record_dual, record_mcsvm_cs, record_l1r_l2_svc,
                                  record_l1r_lr};

model *train_recorded(const problem *prob, const parameter *param)
{
	return train_with_solvers(prob, param, recorders);
}

TEST(TrainOne, ScalesTheToleranceOfThePrimalSolversOnly)
{
	std::vector<std::vector<double>> rows;
	std::vector<int> labels;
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
		last = {};
		parameter param = make_param(c.type, 1, 0.01);
		model *m = train_recorded(&p.prob, &param);
		EXPECT_EQ(last.solver, c.solver) << c.type;
		EXPECT_DOUBLE_EQ(last.tol, c.tol) << c.type;
		EXPECT_EQ(last.max_iter, c.max_iter) << c.type;
		free_and_destroy_model(&m);
	}
}

TEST(TrainOne, UnknownSolverTypeIsReportedOnStandardError)
{
	owned_problem p({{1}, {-1}}, {1, -1});
	parameter param = make_param(9);
	last = {};
	testing::internal::CaptureStderr();
	model *m = train_recorded(&p.prob, &param);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: unknown solver_type\n");
	EXPECT_EQ(last.solver, "");
	free_and_destroy_model(&m);
}

} // namespace
