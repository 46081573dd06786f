#include "mex_args.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "option_walk.h"
#include "problem_limits.h"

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

namespace {

bool is_text(const mxArray *argument, bool (*fits)(const std::string &))
{
	std::string text;
	return read_text(argument, text) && fits(text);
}

bool is_col_flag(const std::string &text) { return text == "col"; }
bool is_options(const std::string &text) { return !text.empty() && text[0] == '-'; }

// false, after printing usage or why -n is refused, for any options but
// -n threads.
bool read_thread_option(const mxArray *argument, const char *usage, int &threads)
{
	std::string text;
	bool refused = false; // -n printed why
	const auto act = [&](const std::string &option, const char *value) {
		if (option != "-n")
			return false;
		refused = !parse_thread_count(value, threads);
		if (refused)
			mexPrintf("%s", thread_count_message);
		return !refused;
	};
	read_text(argument, text);
	const std::vector<std::string> tokens = split_tokens(text);
	size_t end = 0;
	if (walk_options(tokens, "", act, &end) && end == tokens.size())
		return true;
	if (!refused)
		mexPrintf("%s", usage);
	return false;
}

} // namespace

bool read_layout_and_threads(int nrhs, const mxArray *prhs[], int first, const char *usage,
                             bool &col, int &threads)
{
	int next = first;
	col = next < nrhs && is_text(prhs[next], is_col_flag);
	if (col)
		next++;
	if (next < nrhs && is_text(prhs[next], is_options)) {
		if (!read_thread_option(prhs[next], usage, threads))
			return false;
		next++;
	}
	if (next != nrhs) {
		mexPrintf("%s", usage);
		return false;
	}
	return true;
}

bool to_integer(double value, double low, double high, int &result)
{
	const double truncated = std::trunc(value);
	if (!(truncated >= low && truncated <= high))
		return false;
	result = (int)truncated;
	return true;
}

const char *check_double_inputs(const mxArray *labels, const mxArray *instances)
{
	if (!mxIsDouble(labels) || !mxIsDouble(instances))
		return "Error: label vector and instance matrix must be double\n";
	// The values of a sparse array are only its non-zeros, fewer than the
	// labels that its size promises.
	if (mxIsSparse(labels))
		return "Error: label vector must not be sparse\n";
	// The host may convert the storage of a complex array when its values
	// are asked for, freeing what earlier requests returned; such an
	// array is never read.
	if (mxIsComplex(labels) || mxIsComplex(instances))
		return "Error: label vector and instance matrix must not be complex\n";
	return nullptr;
}

const char *label_mismatch(const mxArray *labels, mwSize instances, label_columns columns)
{
	static const char length_message[] =
		"Length of label vector does not match # of instances.\n";
	if ((mwSize)mxGetM(labels) != instances)
		return length_message;
	if (columns == label_columns::one && mxGetN(labels) != 1)
		return "label (1st argument) should be a vector (# of column is 1).\n";
	// With a row per instance, no columns hold no value at all and several
	// hold more values than instances.
	if ((mwSize)mxGetNumberOfElements(labels) != instances)
		return length_message;
	return nullptr;
}

bool within_index_limits(mwSize features, mwSize instances)
{
	return features_fit(features) && instances_fit(instances);
}

const char index_limits_message[] =
	"Error: instance matrix has more instances or features than 32-bit indices can hold\n";

void print_exception(const std::exception &e)
{
	// A container that asks for more elements than it can ever hold is
	// out of memory as well.
	if (dynamic_cast<const std::bad_alloc *>(&e) || dynamic_cast<const std::length_error *>(&e))
		mexPrintf("Error: out of memory\n");
	else
		mexPrintf("Error: %s\n", e.what());
}
