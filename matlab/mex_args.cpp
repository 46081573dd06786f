#include "mex_args.h"

#include <climits>
#include <cmath>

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

const char *check_double_inputs(const mxArray *labels, const mxArray *instances)
{
	if (!mxIsDouble(labels) || !mxIsDouble(instances))
		return "Error: label vector and instance matrix must be double\n";
	// The values of a sparse array are only its non-zeros, fewer than the
	// labels that its size promises.
	if (mxIsSparse(labels))
		return "Error: label vector must not be sparse\n";
	return nullptr;
}

bool to_integer(double value, double low, double high, int &result)
{
	const double truncated = std::trunc(value);
	if (!(truncated >= low && truncated <= high))
		return false;
	result = (int)truncated;
	return true;
}

mxArray *transposed(const mxArray *matrix)
{
	mxArray *rhs[1] = {mxDuplicateArray(matrix)};
	mxArray *lhs[1] = {nullptr};
	const int status = mexCallMATLAB(1, lhs, 1, rhs, "transpose");
	mxDestroyArray(rhs[0]);
	return status == 0 ? lhs[0] : nullptr;
}

bool within_index_limits(mwSize features, mwSize instances, mwSize nonzeros)
{
	return features < (mwSize)INT_MAX && instances <= (mwSize)INT_MAX && nonzeros <= (mwSize)INT_MAX;
}

const char index_limits_message[] =
	"Error: instance matrix has more instances, features or non-zeros than 32-bit indices can hold\n";
