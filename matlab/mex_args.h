// What the entries share: the one way an entry refuses a call, the guard
// that keeps C++ exceptions inside the module, text arguments of any
// length, file names, integers from doubles, the inputs that must be real
// double, and the one check of labels against instances with the limits
// that the library's 32-bit records set.
#ifndef MEX_ARGS_H
#define MEX_ARGS_H

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/stop_flag.h"
#include "host_interrupt.h"
#include "mex.h"

class instance_matrix;

struct array_release {
	void operator()(mxArray *array) const { mxDestroyArray(array); }
};
// An owner of an array that the module made or got from the host.
using array_ptr = std::unique_ptr<mxArray, array_release>;

// Why an entry refuses a call, thrown by its checks: the message is
// printed as it is, followed by the entry's usage when the arguments are
// none of its forms, and every output asked for is answered empty.
class refusal : public std::exception {
public:
	explicit refusal(std::string message) : message_(std::move(message)) {}
	// Arguments that are none of the entry's forms; message, when given,
	// says first why.
	static refusal usage(std::string message = {})
	{
		refusal r(std::move(message));
		r.usage_ = true;
		return r;
	}
	const char *what() const noexcept override { return message_.c_str(); }
	bool shows_usage() const { return usage_; }

private:
	std::string message_;
	bool usage_ = false;
};

// An entry as the host sees it when it refuses or fails: its usage text,
// and its empty answers, an empty double matrix for each output asked
// for, but at least least_outputs of them (where the entry fills the
// first output, the host's output table always has room for it) and at
// most most_outputs.
struct module_entry {
	std::string usage;
	int least_outputs;
	int most_outputs;
};

// An empty double matrix in each of plhs[first] to plhs[last - 1].
void answer_empty(mxArray *plhs[], int first, int last);

// The empty answers of entry to a call that asked for nlhs outputs.
void answer_empty(const module_entry &entry, int nlhs, mxArray *plhs[]);

// A 1-by-1 double matrix holding value.
mxArray *double_scalar(double value);

// Prints the refusal's message, and the entry's usage when it asks for it.
void print_refusal(const module_entry &entry, const refusal &r);

// Prints the one-line message for any other exception.
void print_exception(const std::exception &e);

// Runs the whole work of an entry, so that no C++ exception reaches the
// host, which does not expect one from a module: a refusal or any other
// exception prints its message, and the outputs get the empty answers.
// A call that stopped on the user's Ctrl-C answers nothing and ends as
// the host ends an interrupted statement.
template <class Work>
void run_entry(const module_entry &entry, int nlhs, mxArray *plhs[], Work work)
{
	try {
		work();
	} catch (const cancelled &) {
		end_interrupted_call();
	} catch (const refusal &r) {
		print_refusal(entry, r);
		answer_empty(entry, nlhs, plhs);
	} catch (const std::exception &e) {
		print_exception(e);
		answer_empty(entry, nlhs, plhs);
	}
}

// Reads a character array as text, however long; false when the argument
// is not text.
bool read_text(const mxArray *array, std::string &text);

// Reads a file name: a row of characters that holds no null character,
// which would silently end the name early; false for any other argument.
bool read_file_name(const mxArray *array, std::string &name);

// The file name that a call of savemodel or loadmodel begins with, from
// exactly arguments arguments and for at most one output; refuses, with
// the usage, any other call.
std::string read_file_call(int nlhs, int nrhs, const mxArray *prhs[], int arguments);

// The layout argument of fitmex and scoremex: instances by column for
// 'col', by row for any other text; refuses, with the usage, an argument
// that is not text.
bool read_layout_flag(const mxArray *argument);

// The trailing arguments of readsparse and writesparse, from prhs[first]
// on: 'col' for instances by column, then a text of options (one that
// begins with '-'), each of them optional; -n threads is the only option.
// Refuses, with the usage or why -n is refused, any other arguments.
void read_layout_and_threads(int nrhs, const mxArray *prhs[], int first, bool &col, int &threads);

// Integers travel as doubles and come back truncated toward zero; a value
// whose truncation falls outside [low, high] (NaN included) is refused,
// since converting it to int is undefined.
bool to_integer(double value, double low, double high, int &result);

// Refuses a label vector or instance matrix that cannot be read as real
// double values.
void check_double_inputs(const mxArray *labels, const mxArray *instances);

// What an entry asks of the label array beside one value per instance:
// nothing, or that it be a single column even when there are no
// instances.
enum class label_columns { any, one };

// What an entry makes of the labels' values.
enum class label_values {
	compared,  // kept as given, to be compared with predictions
	truncated, // truncated toward zero into 32-bit integers
	whole,     // whole numbers within the 32-bit integers
};

// The rules of one entry for its labels and instances.
struct label_rules {
	label_columns columns;
	bool features_limited; // the features too must be numbered in 32 bits
	label_values values;
};

// Checks the labels against the instances of matrix, in this order, and
// refuses them at the first that fails: one label for each instance (as
// many rows as instances and no other values; with label_columns::one,
// one column; the message on the number of rows first), the 32-bit
// instance count (and feature numbers, bias feature included), the labels'
// values, and that every value of the instances is finite.  Returns the
// labels as integers, none when they are compared.  The non-zeros are
// limited only by the memory that holds their rows.
std::vector<int> check_labelled_instances(const mxArray *labels, const instance_matrix &matrix,
                                          const label_rules &rules);

#endif
