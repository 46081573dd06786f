// The tolerance each solver type stops at when the caller gives none.
#ifndef SOLVER_DEFAULTS_H
#define SOLVER_DEFAULTS_H

#include <cmath>

#include "linear.h"

// The primal solvers (0, 2, 5, 6) measure a gradient norm relative to its
// start, the dual ones (1, 3, 4) the largest violation of the optimality
// conditions.  An unknown type gets +infinity, which check_parameter's
// test of the type reports first.
inline double default_tolerance(int solver_type)
{
	switch (solver_type) {
	case L2R_LR:
	case L2R_L2LOSS_SVC:
	case L1R_L2LOSS_SVC:
	case L1R_LR:
		return 0.01;
	case L2R_L2LOSS_SVC_DUAL:
	case L2R_L1LOSS_SVC_DUAL:
	case MCSVM_CS:
		return 0.1;
	default:
		return INFINITY;
	}
}

#endif
