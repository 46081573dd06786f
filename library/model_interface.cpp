// Parameter checks, model and problem accessors and the release
// functions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "linear.h"

const char *solver_type_table[] = {
	"L2R_LR",   "L2R_L2LOSS_SVC_DUAL", "L2R_L2LOSS_SVC", "L2R_L1LOSS_SVC_DUAL",
	"MCSVM_CS", "L1R_L2LOSS_SVC",      "L1R_LR",         nullptr,
};

const char *check_parameter(const problem *, const parameter *param)
{
	if (param->eps <= 0)
		return "eps <= 0";
	if (param->C <= 0)
		return "C <= 0";
	if (param->solver_type < L2R_LR || param->solver_type > L1R_LR)
		return "unknown solver type";
	// NaN passes both comparisons above; an infinite C or eps leaves the
	// solvers nothing finite to work with.
	if (!std::isfinite(param->eps))
		return "eps is not a finite number";
	if (!std::isfinite(param->C))
		return "C is not a finite number";
	// A factor multiplies C, so it may be any finite number.
	for (int i = 0; i < param->nr_weight; i++)
		if (!std::isfinite(param->weight[i]))
			return "a class weight is not a finite number";
	return nullptr;
}

int check_probability_model(const model *model_)
{
	return model_->param.solver_type == L2R_LR || model_->param.solver_type == L1R_LR;
}

int get_problem_labels(const problem *prob, int *labels)
{
	std::vector<int> found;
	for (int i = 0; i < prob->l; i++)
		if (std::find(found.begin(), found.end(), prob->y[i]) == found.end())
			found.push_back(prob->y[i]);
	if (labels)
		std::copy(found.begin(), found.end(), labels);
	return (int)found.size();
}

int get_nr_feature(const model *model_) { return model_->nr_feature; }

int get_nr_class(const model *model_) { return model_->nr_class; }

void get_labels(const model *model_, int *label)
{
	if (model_->label)
		memcpy(label, model_->label, sizeof(int) * (size_t)model_->nr_class);
}

void free_model_content(model *model_ptr)
{
	free(model_ptr->w);
	free(model_ptr->label);
}

void free_and_destroy_model(model **model_ptr_ptr)
{
	model *model_ptr = *model_ptr_ptr;
	if (model_ptr) {
		free_model_content(model_ptr);
		free(model_ptr);
	}
}

void destroy_param(parameter *param)
{
	free(param->weight_label);
	free(param->weight);
}
