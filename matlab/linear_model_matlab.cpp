#include "linear_model_matlab.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <string>

#include "mex_args.h"
#include "model_shape.h"
#include "record_arrays.h"

namespace {

// One field of the model structure: its name, the checks of its array
// and the two directions of the conversion.  A structure's fields are
// taken by position, in the order of the table (see field_places).
struct model_field {
	const char *name;
	bool may_be_empty;
	const char *unreadable; // why an array that is sparse, not double or empty is refused
	const char *complex;    // why a complex array is refused
	mxArray *(*write)(const model &m);
	// Reads the checked array into m, which already holds the fields
	// before this one; returns why the value does not fit, or null.
	const char *(*read)(const mxArray *array, model &m);
};

double first_value(const mxArray *array) { return *mxGetPr(array); }

mxArray *write_solver_type(const model &m) { return double_scalar(m.param.solver_type); }

const char *read_solver_type(const mxArray *array, model &m)
{
	if (!to_integer(first_value(array), INT_MIN, INT_MAX, m.param.solver_type))
		return "\"Parameters\" is not a 32-bit integer";
	return nullptr;
}

mxArray *write_nr_class(const model &m) { return double_scalar(m.nr_class); }

const char *read_nr_class(const mxArray *array, model &m)
{
	if (!to_integer(first_value(array), 0, INT_MAX, m.nr_class))
		return "\"nr_class\" is negative, not finite or beyond 32 bits";
	return nullptr;
}

mxArray *write_nr_feature(const model &m) { return double_scalar(m.nr_feature); }

const char *read_nr_feature(const mxArray *array, model &m)
{
	// The bias feature, number nr_feature + 1, must still be numbered in
	// 32 bits; the bound keeps one more in hand, as it always has.
	if (!to_integer(first_value(array), 0, INT_MAX - 2, m.nr_feature))
		return "\"nr_feature\" is negative, not finite or beyond 32 bits";
	return nullptr;
}

mxArray *write_bias(const model &m) { return double_scalar(m.bias); }

const char *read_bias(const mxArray *array, model &m)
{
	m.bias = first_value(array);
	return nullptr;
}

mxArray *write_label(const model &m)
{
	if (!m.label)
		return mxCreateDoubleMatrix(0, 0, mxREAL);
	mxArray *label = mxCreateDoubleMatrix(m.nr_class, 1, mxREAL);
	std::copy(m.label, m.label + m.nr_class, mxGetPr(label));
	return label;
}

// A model without classes is the model of no instances, which has no
// labels and no weights; values in either belong to classes that the
// model must then count.
const char *read_label(const mxArray *array, model &m)
{
	const size_t given = mxGetNumberOfElements(array);
	if (m.nr_class == 0 && given > 0)
		return "\"Label\" holds values but \"nr_class\" is 0";
	if (given < (size_t)m.nr_class)
		return "\"Label\" holds fewer values than \"nr_class\"";
	const double *values = mxGetPr(array);
	m.label = malloc_array<int>((size_t)m.nr_class);
	for (int i = 0; i < m.nr_class; i++)
		if (!to_integer(values[i], INT_MIN, INT_MAX, m.label[i]))
			return "\"Label\" holds a value that is not a 32-bit integer";
	return nullptr;
}

// MATLAB's column-major storage of the transposed shape is the model's own
// row-major order.
mxArray *write_w(const model &m)
{
	const int rows = weight_rows(m.nr_feature, m.bias);
	const int columns = weight_columns(m.nr_class, m.param.solver_type);
	mxArray *w = mxCreateDoubleMatrix(columns, rows, mxREAL);
	const size_t count = weight_count(m.nr_feature, m.bias, m.nr_class, m.param.solver_type);
	if (m.w)
		std::copy(m.w, m.w + count, mxGetPr(w));
	return w;
}

const char *read_w(const mxArray *array, model &m)
{
	const size_t given = mxGetNumberOfElements(array);
	if (m.nr_class == 0 && given > 0)
		return "\"w\" holds values but \"nr_class\" is 0";
	const size_t count = weight_count(m.nr_feature, m.bias, m.nr_class, m.param.solver_type);
	if (given < count)
		return "\"w\" holds fewer values than \"nr_class\" and \"nr_feature\" require";
	m.w = malloc_array<double>(count);
	std::copy(mxGetPr(array), mxGetPr(array) + count, m.w);
	return nullptr;
}

const model_field fields[] = {
	{"Parameters", false, "field 1 (\"Parameters\") is empty, sparse or not double",
         "field 1 (\"Parameters\") is complex", write_solver_type, read_solver_type},
	{"nr_class", false, "field 2 (\"nr_class\") is empty, sparse or not double",
         "field 2 (\"nr_class\") is complex", write_nr_class, read_nr_class},
	{"nr_feature", false, "field 3 (\"nr_feature\") is empty, sparse or not double",
         "field 3 (\"nr_feature\") is complex", write_nr_feature, read_nr_feature},
	{"bias", false, "field 4 (\"bias\") is empty, sparse or not double",
         "field 4 (\"bias\") is complex", write_bias, read_bias},
	{"Label", true, "field 5 (\"Label\") is sparse or not double",
         "field 5 (\"Label\") is complex", write_label, read_label},
	{"w", true, "field 6 (\"w\") is sparse or not double", "field 6 (\"w\") is complex",
         write_w, read_w},
};
constexpr int field_count = sizeof fields / sizeof fields[0];
static_assert(field_count == 6, "the message on too few fields counts six");

// Why the array of a field cannot be read at all, or null.
const char *check_field(const mxArray *array, const model_field &field)
{
	if (!array || !mxIsDouble(array) || mxIsSparse(array) ||
	    (!field.may_be_empty && mxGetNumberOfElements(array) == 0))
		return field.unreadable;
	if (mxIsComplex(array))
		return field.complex;
	return nullptr;
}

// The place of each of the six fields in the structure: where the writer
// puts them, unless the structure holds all six names and not all in
// their places, as a file format that sorts fields by name leaves them;
// then their names tell, since by position the structure would be read
// as another model.
std::array<int, field_count> field_places(const mxArray *matlab_struct)
{
	std::array<int, field_count> by_name, by_position;
	std::iota(by_position.begin(), by_position.end(), 0);
	bool moved = false;
	for (int k = 0; k < field_count; k++) {
		by_name[k] = mxGetFieldNumber(matlab_struct, fields[k].name);
		if (by_name[k] < 0)
			return by_position;
		moved = moved || by_name[k] != k;
	}
	return moved ? by_name : by_position;
}

} // namespace

const char *model_to_matlab_structure(mxArray *plhs[], const model *model_)
{
	std::array<const char *, field_count> names;
	std::transform(std::begin(fields), std::end(fields), names.begin(),
	               [](const model_field &field) { return field.name; });
	array_ptr structure(mxCreateStructMatrix(1, 1, field_count, names.data()));
	for (int k = 0; k < field_count; k++)
		mxSetFieldByNumber(structure.get(), 0, k, fields[k].write(*model_));
	plhs[0] = structure.release();
	return nullptr;
}

const char *matlab_matrix_to_model(model *model_, const mxArray *matlab_struct)
{
	*model_ = model{};
	if (mxGetNumberOfElements(matlab_struct) == 0)
		return "the model structure has no element";
	if (mxGetNumberOfFields(matlab_struct) < field_count)
		return "the model structure has fewer than 6 fields";
	// Every array is checked before any value is read: asking a complex
	// array for its values may convert its storage.
	const std::array<int, field_count> places = field_places(matlab_struct);
	std::array<const mxArray *, field_count> arrays;
	for (int k = 0; k < field_count; k++) {
		arrays[k] = mxGetFieldByNumber(matlab_struct, 0, places[k]);
		if (const char *error = check_field(arrays[k], fields[k]))
			return error;
	}
	for (int k = 0; k < field_count; k++)
		if (const char *error = fields[k].read(arrays[k], *model_))
			return error;
	return nullptr;
}

void write_model_structure(mxArray *plhs[], const model *model_)
{
	if (const char *message = model_to_matlab_structure(plhs, model_))
		throw refusal(
			std::string("Error: can't convert quelmar model to matrix structure: ") +
			message + "\n");
}

model_ptr read_model_structure(const mxArray *matlab_struct)
{
	model_ptr model_(new_empty_model());
	if (const char *message = matlab_matrix_to_model(model_.get(), matlab_struct))
		throw refusal(std::string("Error: can't read model: ") + message + "\n");
	return model_;
}
