// The fake host of the extension modules (fake_host/mex.h): arrays made
// by the test, and calls of an entry as the host makes them, where every
// array the entry made and did not answer with is released at the end of
// the call, as MATLAB and Octave release it.  The host's work is not
// counted by failure_injection: only the module's own allocations are.
#ifndef FAKE_HOST_H
#define FAKE_HOST_H

#include <memory>
#include <string>
#include <vector>

#include "mex.h"

namespace fake_host {

struct array_release {
	void operator()(mxArray *array) const { mxDestroyArray(array); }
};
using array = std::unique_ptr<mxArray, array_release>;

// A dense double matrix of the values, column after column.
array dense(size_t rows, size_t columns, const std::vector<double> &values);
// A sparse double matrix of the dense rows, zeros left out.
array sparse(const std::vector<std::vector<double>> &rows);
array text(const std::string &characters);

using entry_function = void (*)(int, mxArray *[], int, const mxArray *[]);

// What a call answered: its outputs (null where none was assigned) and
// what it printed.
struct answer {
	std::vector<array> outputs;
	std::string printed;
};

answer call(entry_function entry, int nlhs, const std::vector<const mxArray *> &inputs);

// Whether two arrays hold the same class, size and values, bit for bit.
bool same(const mxArray *a, const mxArray *b);
// Whether the array is the empty double matrix of a refused call.
bool is_empty_double(const mxArray *array);

} // namespace fake_host

#endif
