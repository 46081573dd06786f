#include "linear_model_matlab.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "model_shape.h"
#include "mex_args.h"

namespace {

const int field_count = 6;
const char *field_names[field_count] = {"Parameters", "nr_class", "nr_feature", "bias", "Label", "w"};
enum { PARAMETERS, NR_CLASS, NR_FEATURE, BIAS, LABEL, W };

// Why each field, taken by position, cannot be read.
const char *const unreadable_field[field_count] = {
	"field 1 (\"Parameters\") is empty, sparse or not double",
	"field 2 (\"nr_class\") is empty, sparse or not double",
	"field 3 (\"nr_feature\") is empty, sparse or not double",
	"field 4 (\"bias\") is empty, sparse or not double",
	"field 5 (\"Label\") is sparse or not double",
	"field 6 (\"w\") is sparse or not double",
};

mxArray *double_scalar(double value)
{
	mxArray *array = mxCreateDoubleMatrix(1, 1, mxREAL);
	*mxGetPr(array) = value;
	return array;
}

bool readable(const mxArray *field, bool may_be_empty)
{
	return field && mxIsDouble(field) && !mxIsSparse(field) &&
	       (may_be_empty || mxGetNumberOfElements(field) > 0);
}

} // namespace

const char *model_to_matlab_structure(mxArray *plhs[], const model *model_)
{
	const mwSize rows = weight_rows(model_);
	const mwSize columns = weight_columns(model_);

	mxArray *label = model_->label ? mxCreateDoubleMatrix(model_->nr_class, 1, mxREAL)
	                               : mxCreateDoubleMatrix(0, 0, mxREAL);
	if (model_->label)
		std::copy(model_->label, model_->label + model_->nr_class, mxGetPr(label));
	// MATLAB's column-major storage of the transposed shape is the model's
	// own row-major order.
	mxArray *w = mxCreateDoubleMatrix(columns, rows, mxREAL);
	if (model_->w)
		std::copy(model_->w, model_->w + rows * columns, mxGetPr(w));

	mxArray *structure = mxCreateStructMatrix(1, 1, field_count, field_names);
	mxSetField(structure, 0, field_names[PARAMETERS], double_scalar(model_->param.solver_type));
	mxSetField(structure, 0, field_names[NR_CLASS], double_scalar(model_->nr_class));
	mxSetField(structure, 0, field_names[NR_FEATURE], double_scalar(model_->nr_feature));
	mxSetField(structure, 0, field_names[BIAS], double_scalar(model_->bias));
	mxSetField(structure, 0, field_names[LABEL], label);
	mxSetField(structure, 0, field_names[W], w);
	plhs[0] = structure;
	return nullptr;
}

const char *matlab_matrix_to_model(model *model_, const mxArray *matlab_struct)
{
	*model_ = model{};
	if (mxGetNumberOfElements(matlab_struct) == 0)
		return "the model structure has no element";
	if (mxGetNumberOfFields(matlab_struct) < field_count)
		return "the model structure has fewer than 6 fields";
	const mxArray *field[field_count];
	for (int k = 0; k < field_count; k++) {
		field[k] = mxGetFieldByNumber(matlab_struct, 0, k);
		if (!readable(field[k], k == LABEL || k == W))
			return unreadable_field[k];
	}

	model m{};
	if (!to_integer(*mxGetPr(field[PARAMETERS]), INT_MIN, INT_MAX, m.param.solver_type))
		return "\"Parameters\" is not a 32-bit integer";
	if (!to_integer(*mxGetPr(field[NR_CLASS]), 0, INT_MAX, m.nr_class))
		return "\"nr_class\" is negative, not finite or beyond 32 bits";
	// One more row for the bias and the row buffer's two extra nodes must
	// still be counted in 32 bits.
	if (!to_integer(*mxGetPr(field[NR_FEATURE]), 0, INT_MAX - 2, m.nr_feature))
		return "\"nr_feature\" is negative, not finite or beyond 32 bits";
	m.bias = *mxGetPr(field[BIAS]);

	const double *labels = mxGetPr(field[LABEL]);
	if (mxGetNumberOfElements(field[LABEL]) < (size_t)m.nr_class)
		return "\"Label\" holds fewer values than \"nr_class\"";
	std::vector<int> label(m.nr_class);
	for (int i = 0; i < m.nr_class; i++)
		if (!to_integer(labels[i], INT_MIN, INT_MAX, label[i]))
			return "\"Label\" holds a value that is not a 32-bit integer";
	const size_t weights = (size_t)weight_rows(&m) * (size_t)weight_columns(&m);
	if (mxGetNumberOfElements(field[W]) < weights)
		return "\"w\" holds fewer values than \"nr_class\" and \"nr_feature\" require";

	m.label = (int *)malloc(sizeof(int) * label.size());
	std::copy(label.begin(), label.end(), m.label);
	m.w = (double *)malloc(sizeof(double) * weights);
	std::copy(mxGetPr(field[W]), mxGetPr(field[W]) + weights, m.w);
	*model_ = m;
	return nullptr;
}
