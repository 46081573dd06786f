// Multi-class support vector classification by Crammer and Singer, solved
// in the dual by coordinate descent over one instance at a time:
//   min_a 0.5 sum_k |w_k|^2 + sum_i sum_{k != y_i} a_i^k
//   s.t. sum_k a_i^k = 0,  a_i^k <= 0 (k != y_i),  a_i^{y_i} <= C_{y_i},
// with w_k = sum_i a_i^k x_i.
#ifndef MCSVM_CS_H
#define MCSVM_CS_H

#include <vector>

#include "linear.h"

class Solver_MCSVM_CS {
public:
	// prob's labels are class numbers 0..nr_class-1; prob and class_cost
	// (nr_class costs) are borrowed and must outlive the solver.
	Solver_MCSVM_CS(const problem *prob, int nr_class, double *class_cost,
	                double eps = 0.1, int max_iter = 100000);
	~Solver_MCSVM_CS();
	// Overwrites the n x nr_class weights of w, laid out w[(j - 1) * nr_class + k].
	void Solve(double *w);

private:
	struct workspace;

	void solve_sub_problem(double A_i, int yi, double C_yi, int active_i, double *alpha_new);
	bool be_shrunk(int i, int m, int yi, double alpha_i, double minG) const;
	double run_pass(workspace &ws, int &active, double *w);
	void compute_gradient(const workspace &ws, int i, const double *w);
	void gradient_range(const workspace &ws, int i, double &maxG, double &minG) const;
	void shrink_classes(workspace &ws, int i, double minG);
	void update_instance(workspace &ws, int i, double *w);
	void report(const workspace &ws, const double *w, int iter) const;

	std::vector<double> lin_term;
	std::vector<double> sorted_terms; // scratch of solve_sub_problem
	const double *class_cost;
	std::vector<double> gradient;
	int n, l;
	int nr_class;
	int max_iter;
	double eps;
	const problem *prob;
};

#endif
