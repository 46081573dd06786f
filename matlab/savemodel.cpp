// The module savemodel(filename, model): writes a model structure, as
// fitmex or loadmodel made it, to the library's model text file, where C
// and C++ programs read it with load_model.  It never raises a MATLAB
// error: a failure prints one message and answers, when an output is
// asked for, with an empty matrix; success answers with true.
#include <string>

#include "files/model_file.h"
#include "linear.h"
#include "linear_model_matlab.h"
#include "mex.h"
#include "mex_args.h"
#include "model_ptr.h"
#include "record_arrays.h"

namespace {

const char usage_text[] = "Usage: savemodel(filename, model);\n";

void fake_answer(int nlhs, mxArray *plhs[])
{
	for (int i = 0; i < nlhs; i++)
		plhs[i] = mxCreateDoubleMatrix(0, 0, mxREAL);
}

// filename, then the structure.
void save(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	std::string file_name;
	if (nrhs != 2 || nlhs > 1 || !read_file_name(prhs[0], file_name)) {
		mexPrintf("%s", usage_text);
		fake_answer(nlhs, plhs);
		return;
	}
	if (!mxIsStruct(prhs[1])) {
		mexPrintf("Error: model must be a structure made by fitmex or loadmodel\n");
		fake_answer(nlhs, plhs);
		return;
	}
	const model_ptr model_(new_empty_model());
	if (!read_model_structure(model_.get(), prhs[1])) {
		fake_answer(nlhs, plhs);
		return;
	}
	if (const model_file_fault fault = write_model_file(file_name.c_str(), *model_)) {
		mexPrintf("%s", fault.message.c_str());
		fake_answer(nlhs, plhs);
		return;
	}
	if (nlhs == 1)
		plhs[0] = mxCreateLogicalScalar(true);
}

} // namespace

extern "C" const char *mexVersion() { return "MATLAB R14 native"; }

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	without_exceptions([&] { save(nlhs, plhs, nrhs, prhs); }, [&] { fake_answer(nlhs, plhs); });
}
