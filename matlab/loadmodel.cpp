// The module model = loadmodel(filename): reads the library's model text
// file, as save_model or savemodel wrote it, into the structure that
// fitmex makes and scoremex takes.  The file is read by the library's
// reader, with its rules and its messages.  It never raises a MATLAB
// error: a failure prints one message and answers with an empty matrix.
#include <climits>
#include <string>

#include "files/model_file.h"
#include "linear.h"
#include "linear_model_matlab.h"
#include "mex.h"
#include "mex_args.h"
#include "model_ptr.h"

// Octave's output table has room for the first output even when none is
// asked for.
const module_entry entry{"Usage: model = loadmodel(filename);\n", 1, INT_MAX};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	run_entry(entry, nlhs, plhs, [&] {
		const std::string file_name = read_file_call(nlhs, nrhs, prhs, 1);

		model_file_fault fault;
		const model_ptr model_ = read_model_file(file_name.c_str(), fault);
		if (!model_)
			throw refusal(fault.message);

		write_model_structure(plhs, model_.get());
	});
}
