// Training on instances spread over processes: the serial engine, one
// against the rest over the labels of the whole data, every sum through
// the group's hook.
#include "training/train_across.h"

#include "engine/engine_choice.h"
#include "training/train_driver.h"

model *train_across(const problem *part, const parameter *param, const process_group &group,
                    const training_point *point)
{
	if (param->solver_type != L2R_LR && param->solver_type != L2R_L2LOSS_SVC)
		return nullptr;
	// The trust-region types draw no random numbers.
	engine_choice engines(1, 0);
	report out(vordane_print_string);
	return train_with_solvers(part, param, library_solvers, engines.start(out), &group,
	                          point ? *point : training_point{});
}
