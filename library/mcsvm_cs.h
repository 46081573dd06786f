// Multi-class support vector classification by Crammer and Singer.
#ifndef MCSVM_CS_H
#define MCSVM_CS_H

#include "linear.h"

class Solver_MCSVM_CS {
public:
	// prob's labels are class numbers 0..nr_class-1; prob and class_cost
	// (nr_class costs) are borrowed and must outlive the solver.
	Solver_MCSVM_CS(const problem *prob, int nr_class, double *class_cost,
	                double eps = 0.1, int max_iter = 100000);
	~Solver_MCSVM_CS();
	// Overwrites the n x nr_class weights of w.
	void Solve(double *w);
};

#endif
