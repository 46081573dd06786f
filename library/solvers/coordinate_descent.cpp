#include "solvers/coordinate_descent.h"

void print_summary(int passes, int limit, const char *limit_warning, double objective)
{
	info("\noptimization finished, #iter = %d\n", passes);
	if (passes >= limit)
		info("%s", limit_warning);
	info("Objective value = %lf\n", objective);
}
