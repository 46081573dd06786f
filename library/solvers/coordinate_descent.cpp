/*
 * Writes the closing lines of a solver's report; a run that converges on its last allowed pass
 * still gets the warning.
 */
#include "solvers/coordinate_descent.h"

void print_summary(report &out, int passes, int limit, const char *limit_warning, double objective)
{
	out.printf("\noptimization finished, #iter = %d\n", passes);
	if (passes >= limit)
		out.printf("%s", limit_warning);
	out.printf("Objective value = %lf\n", objective);
}
