#include "mex_args.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

#include "problem_limits.h"

namespace {

// The tokens of an option string: the runs of characters between spaces.
std::vector<std::string> split_tokens(const std::string &text)
{
	std::vector<std::string> tokens;
	size_t start = text.find_first_not_of(' ');
	while (start != std::string::npos) {
		const size_t end = text.find(' ', start);
		tokens.push_back(text.substr(start, end - start));
		start = text.find_first_not_of(' ', end);
	}
	return tokens;
}

} // namespace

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

bool walk_options(const std::string &text, std::string_view flags, const option_action &act)
{
	const std::vector<std::string> tokens = split_tokens(text);
	size_t i = 0;
	while (i < tokens.size() && tokens[i][0] == '-') {
		const std::string &option = tokens[i];
		// The character after a lone "-" is the string's terminating null,
		// which names no flag.
		if (flags.find(option[1]) != std::string_view::npos) {
			if (!act(option, nullptr))
				return false;
			i++;
		} else {
			if (i + 1 == tokens.size() || !act(option, tokens[i + 1].c_str()))
				return false;
			i += 2;
		}
	}
	return true;
}

int parse_int(const char *text)
{
	// strtol itself saturates at the long range.
	const long value = strtol(text, nullptr, 10);
	return (int)std::clamp<long>(value, INT_MIN, INT_MAX);
}

const char thread_count_message[] = "Error: -n takes a number of threads >= 1\n";

bool parse_thread_count(const char *text, int &threads)
{
	char *end = nullptr;
	errno = 0;
	const long value = strtol(text, &end, 10);
	if (end == text || *end != '\0' || errno == ERANGE || value < 1 || value > INT_MAX) {
		mexPrintf("%s", thread_count_message);
		return false;
	}
	threads = (int)value;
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
