// The module model = loadmodel(filename): reads the library's model text
// file, as save_model or savemodel wrote it, into the structure that
// fitmex makes and scoremex takes.  The file is read by the library's
// reader, with its rules and its messages.  It never raises a MATLAB
// error: a failure prints one message and answers with an empty matrix.
#include <string>

#include "files/model_file.h"
#include "linear.h"
#include "linear_model_matlab.h"
#include "mex.h"
#include "mex_args.h"
#include "model_ptr.h"

namespace {

const char usage_text[] = "Usage: model = loadmodel(filename);\n";

// Octave's output table has room for the first output even when none is
// asked for.
void fake_answer(int nlhs, mxArray *plhs[])
{
	for (int i = 0; i < (nlhs < 1 ? 1 : nlhs); i++)
		plhs[i] = mxCreateDoubleMatrix(0, 0, mxREAL);
}

void load(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	std::string file_name;
	if (nrhs != 1 || nlhs > 1 || !read_file_name(prhs[0], file_name)) {
		mexPrintf("%s", usage_text);
		fake_answer(nlhs, plhs);
		return;
	}
	model_file_fault fault;
	const model_ptr model_ = read_model_file(file_name.c_str(), fault);
	if (!model_) {
		mexPrintf("%s", fault.message.c_str());
		fake_answer(nlhs, plhs);
		return;
	}
	if (!write_model_structure(plhs, model_.get()))
		fake_answer(nlhs, plhs);
}

} // namespace

extern "C" const char *mexVersion() { return "MATLAB R14 native"; }

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	without_exceptions([&] { load(nlhs, plhs, nrhs, prhs); }, [&] { fake_answer(nlhs, plhs); });
}
