// The module savemodel(filename, model): writes a model structure, as
// fitmex or loadmodel made it, to the library's model text file, where C
// and C++ programs read it with load_model.  It never raises a MATLAB
// error: a failure prints one message and answers, when an output is
// asked for, with an empty matrix; success answers with true.
#include <climits>
#include <string>

#include "files/model_file.h"
#include "linear.h"
#include "linear_model_matlab.h"
#include "mex.h"
#include "mex_args.h"
#include "model_ptr.h"

// filename, then the structure.
const module_entry entry{"Usage: savemodel(filename, model);\n", 0, INT_MAX};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	run_entry(entry, nlhs, plhs, [&] {
		const std::string file_name = read_file_call(nlhs, nrhs, prhs, 2);
		if (!mxIsStruct(prhs[1]))
			throw refusal(
				"Error: model must be a structure made by fitmex or loadmodel\n");
		const model_ptr model_ = read_model_structure(prhs[1]);

		if (const model_file_fault fault = write_model_file(file_name.c_str(), *model_))
			throw refusal(fault.message);

		if (nlhs == 1)
			plhs[0] = mxCreateLogicalScalar(true);
	});
}
