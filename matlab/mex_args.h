// Input rules that the entries share: text arguments of any length, file
// names, integers from doubles, the inputs that must be real double, the
// labels against the instances, the limits that the library's 32-bit
// records set, and the guard that keeps C++ exceptions inside the module.
#ifndef MEX_ARGS_H
#define MEX_ARGS_H

#include <exception>
#include <memory>
#include <string>

#include "mex.h"

struct array_release {
	void operator()(mxArray *array) const { mxDestroyArray(array); }
};
// An owner of an array that the module made or got from the host.
using array_ptr = std::unique_ptr<mxArray, array_release>;

// Reads a character array as text, however long; false when the argument
// is not text.
bool read_text(const mxArray *array, std::string &text);

// Reads a file name: a row of characters that holds no null character,
// which would silently end the name early; false for any other argument.
bool read_file_name(const mxArray *array, std::string &name);

// The trailing arguments of readsparse and writesparse, from prhs[first]
// on: 'col' for instances by column, then a text of options (one that
// begins with '-'), each of them optional; -n threads is the only option.
// false, after printing usage or why -n is refused, for any other
// arguments.
bool read_layout_and_threads(int nrhs, const mxArray *prhs[], int first, const char *usage,
                             bool &col, int &threads);

// Integers travel as doubles and come back truncated toward zero; a value
// whose truncation falls outside [low, high] (NaN included) is refused,
// since converting it to int is undefined.
bool to_integer(double value, double low, double high, int &result);

// The message for a label vector or instance matrix that cannot be read
// as real double values, or null.
const char *check_double_inputs(const mxArray *labels, const mxArray *instances);

// What an entry asks of the label array beside one value per instance:
// nothing, or that it be a single column even when there are no
// instances.
enum class label_columns { any, one };

// The message for a label array that does not hold exactly one value for
// each of the instances (as many rows as instances and no other values)
// or, with label_columns::one, that has other than one column; null when
// the labels fit.  The message on the number of rows comes first.
const char *label_mismatch(const mxArray *labels, mwSize instances, label_columns columns);

// Whether a matrix of these sizes fits the library's records: 32-bit
// instance counts and feature numbers, the bias feature included.  The
// non-zeros are limited only by the memory that holds their rows.
bool within_index_limits(mwSize features, mwSize instances);

extern const char index_limits_message[];

// Prints the one-line message for an exception that an entry caught.
void print_exception(const std::exception &e);

// Runs the whole work of an entry so that no C++ exception reaches the
// host, which does not expect one from a module: an exception prints one
// message, and empty_answer then fills the outputs.
template <class Work, class Answer> void without_exceptions(Work work, Answer empty_answer)
{
	try {
		work();
	} catch (const std::exception &e) {
		print_exception(e);
		empty_answer();
	}
}

#endif
