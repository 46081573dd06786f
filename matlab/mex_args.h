// Input rules that both entries share: text arguments of any length, the
// option tokens, the inputs that must be double, the transposition by the
// host, and the limits that the library's 32-bit records set.
#ifndef MEX_ARGS_H
#define MEX_ARGS_H

#include <memory>
#include <string>
#include <vector>

#include "mex.h"

struct array_release {
	void operator()(mxArray *array) const { mxDestroyArray(array); }
};
// An owner of an array that the module made or got from the host.
using array_ptr = std::unique_ptr<mxArray, array_release>;

// Reads a character array as text, however long; false when the argument
// is not text.
bool read_text(const mxArray *array, std::string &text);

// The tokens of an option string: the runs of characters between spaces.
std::vector<std::string> split_tokens(const std::string &text);

// The message for a label vector or instance matrix that cannot be read
// as double values, or null.
const char *check_double_inputs(const mxArray *labels, const mxArray *instances);

// Integers travel as doubles and come back truncated toward zero; a value
// whose truncation falls outside [low, high] (NaN included) is refused,
// since converting it to int is undefined.
bool to_integer(double value, double low, double high, int &result);

// The instance matrix with one instance per column, made by the host's
// "transpose" of a copy of matrix; null when the host fails.
mxArray *transposed(const mxArray *matrix);

// Whether a matrix of these sizes fits the library's records: feature
// numbers up to one below the 32-bit maximum (the bias feature takes the
// next), and 32-bit counts of instances and non-zeros.
bool within_index_limits(mwSize features, mwSize instances, mwSize nonzeros);

extern const char index_limits_message[];

#endif
