#include "mex_args.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "instance_matrix.h"
#include "option_walk.h"
#include "problem_limits.h"

// Every module exports this beside mexFunction (mexfunction.map).
extern "C" const char *mexVersion() { return "MATLAB R14 native"; }

void answer_empty(mxArray *plhs[], int first, int last)
{
	for (int i = first; i < last; i++)
		plhs[i] = mxCreateDoubleMatrix(0, 0, mxREAL);
}

void answer_empty(const module_entry &entry, int nlhs, mxArray *plhs[])
{
	answer_empty(plhs, 0, std::clamp(nlhs, entry.least_outputs, entry.most_outputs));
}

mxArray *double_scalar(double value)
{
	mxArray *array = mxCreateDoubleMatrix(1, 1, mxREAL);
	*mxGetPr(array) = value;
	return array;
}

void print_refusal(const module_entry &entry, const refusal &r)
{
	mexPrintf("%s", r.what());
	if (r.shows_usage())
		mexPrintf("%s", entry.usage.c_str());
}

void print_exception(const std::exception &e)
{
	// A container that asks for more elements than it can ever hold is
	// out of memory as well.
	if (dynamic_cast<const std::bad_alloc *>(&e) || dynamic_cast<const std::length_error *>(&e))
		mexPrintf("Error: out of memory\n");
	else
		mexPrintf("Error: %s\n", e.what());
}

bool read_text(const mxArray *array, std::string &text)
{
	if (!mxIsChar(array))
		return false;
	const mwSize length = mxGetNumberOfElements(array);
	std::vector<char> buffer(length + 1);
	if (mxGetString(array, buffer.data(), length + 1) != 0)
		return false;
	text.assign(buffer.data());
	return true;
}

bool read_file_name(const mxArray *array, std::string &name)
{
	return mxIsChar(array) && mxGetM(array) == 1 && read_text(array, name) &&
	       name.size() == mxGetN(array);
}

std::string read_file_call(int nlhs, int nrhs, const mxArray *prhs[], int arguments)
{
	std::string name;
	if (nrhs != arguments || nlhs > 1 || !read_file_name(prhs[0], name))
		throw refusal::usage();
	return name;
}

bool read_layout_flag(const mxArray *argument)
{
	std::string text;
	if (!read_text(argument, text))
		throw refusal::usage();
	return text == "col";
}

namespace {

bool is_text(const mxArray *argument, bool (*fits)(const std::string &))
{
	std::string text;
	return read_text(argument, text) && fits(text);
}

bool is_col_flag(const std::string &text) { return text == "col"; }
bool is_options(const std::string &text) { return !text.empty() && text[0] == '-'; }

// Refuses, with the usage or why -n is refused, any options but -n
// threads.
void read_thread_option(const mxArray *argument, int &threads)
{
	std::string text;
	const auto act = [&](const std::string &option, const char *value) {
		if (option != "-n")
			return false;
		if (!parse_thread_count(value, threads))
			throw refusal(thread_count_message);
		return true;
	};
	read_text(argument, text);
	const std::vector<std::string> tokens = split_tokens(text);
	size_t end = 0;
	if (!walk_options(tokens, "", act, &end) || end != tokens.size())
		throw refusal::usage();
}

} // namespace

void read_layout_and_threads(int nrhs, const mxArray *prhs[], int first, bool &col, int &threads)
{
	int next = first;
	col = next < nrhs && is_text(prhs[next], is_col_flag);
	if (col)
		next++;
	if (next < nrhs && is_text(prhs[next], is_options))
		read_thread_option(prhs[next++], threads);
	if (next != nrhs)
		throw refusal::usage();
}

bool to_integer(double value, double low, double high, int &result)
{
	const double truncated = std::trunc(value);
	if (!(truncated >= low && truncated <= high))
		return false;
	result = (int)truncated;
	return true;
}

void check_double_inputs(const mxArray *labels, const mxArray *instances)
{
	if (!mxIsDouble(labels) || !mxIsDouble(instances))
		throw refusal("Error: label vector and instance matrix must be double\n");
	// The values of a sparse array are only its non-zeros, fewer than the
	// labels that its size promises.
	if (mxIsSparse(labels))
		throw refusal("Error: label vector must not be sparse\n");
	// The host may convert the storage of a complex array when its values
	// are asked for, freeing what earlier requests returned; such an
	// array is never read.
	if (mxIsComplex(labels) || mxIsComplex(instances))
		throw refusal("Error: label vector and instance matrix must not be complex\n");
}

namespace {

// Refuses a label array that does not hold exactly one value for each of
// the instances or, with label_columns::one, that has other than one
// column.
void check_label_count(const mxArray *labels, mwSize instances, label_columns columns)
{
	static const char length_message[] =
		"Length of label vector does not match # of instances.\n";
	if ((mwSize)mxGetM(labels) != instances)
		throw refusal(length_message);
	if (columns == label_columns::one && mxGetN(labels) != 1)
		throw refusal("label (1st argument) should be a vector (# of column is 1).\n");
	// With a row per instance, no columns hold no value at all and several
	// hold more values than instances.
	if ((mwSize)mxGetNumberOfElements(labels) != instances)
		throw refusal(length_message);
}

// The labels as integers, or none when they are compared as given.
std::vector<int> read_labels(const mxArray *labels, mwSize count, label_values values)
{
	if (values == label_values::compared)
		return {};
	const char *message =
		values == label_values::whole
			? "Error: labels must be whole numbers within the 32-bit integer range\n"
			: "Error: labels must be finite and within the 32-bit integer range\n";
	const double *given = mxGetPr(labels);
	std::vector<int> y(count);
	for (mwIndex i = 0; i < count; i++)
		if ((values == label_values::whole && given[i] != std::trunc(given[i])) ||
		    !to_integer(given[i], INT_MIN, INT_MAX, y[i]))
			throw refusal(message);
	return y;
}

} // namespace

std::vector<int> check_labelled_instances(const mxArray *labels, const instance_matrix &matrix,
                                          const label_rules &rules)
{
	const mwSize l = matrix.instances();
	check_label_count(labels, l, rules.columns);
	if (!instances_fit(l) || (rules.features_limited && !features_fit(matrix.features())))
		throw refusal(
			"Error: instance matrix has more instances or features than 32-bit indices can hold\n");
	std::vector<int> y = read_labels(labels, l, rules.values);
	// The solvers cannot converge on values that are not numbers, a
	// prediction from them would be none, though counted as one, and a
	// file holds only finite numbers.
	if (!matrix.finite())
		throw refusal(non_finite_message);
	return y;
}
