// TEMPORARY STUB: replaced by the Crammer-Singer solver.
#include "mcsvm_cs.h"
Solver_MCSVM_CS::Solver_MCSVM_CS(const problem *, int, double *, double, int) {}
Solver_MCSVM_CS::~Solver_MCSVM_CS() {}
void Solver_MCSVM_CS::Solve(double *) {}
