// The prediction module: [predicted_label, accuracy, decision_values] =
// scoremex(labels, instances, model, 'options', 'col'), with probability
// estimates in place of decision values for logistic-regression models on
// request.  It never raises a MATLAB error: a failure prints one message
// and answers with empty matrices.
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "linear.h"
#include "model_shape.h"
#include "linear_model_matlab.h"
#include "mex.h"
#include "mex_args.h"

namespace {

int col_format_flag;

const char usage_text[] =
	"Usage: [predicted_label, accuracy, decision_values/prob_estimates] = predict(testing_label_vector, "
	"testing_instance_matrix, model, 'vordane_options','col')\n"
	"vordane_options:\n"
	"-b probability_estimates: whether to predict probability estimates, 0 or 1 (default 0)\n"
	"col:\n"
	"\tif 'col' is setted testing_instance_matrix is parsed in column format, otherwise is in row format";

void exit_with_help() { mexPrintf("%s", usage_text); }

// Octave's output table has room only for the outputs the caller asked
// for, and always for the first.
int output_count(int nlhs) { return nlhs < 1 ? 1 : nlhs > 3 ? 3 : nlhs; }

void fake_answer(int nlhs, mxArray *plhs[])
{
	for (int i = 0; i < output_count(nlhs); i++)
		plhs[i] = mxCreateDoubleMatrix(0, 0, mxREAL);
}

struct model_release {
	void operator()(model *m) const { free_and_destroy_model(&m); }
};
using model_ptr = std::unique_ptr<model, model_release>;

// Reads the -b option into probability; false when the options are
// unusable, after printing why.
bool parse_options(const mxArray *options, int &probability)
{
	std::string text;
	if (!read_text(options, text)) {
		exit_with_help();
		return false;
	}
	const std::vector<std::string> tokens = split_tokens(text);
	for (size_t i = 0; i < tokens.size() && tokens[i][0] == '-'; i += 2) {
		if (i + 1 == tokens.size()) {
			exit_with_help();
			return false;
		}
		if (tokens[i][1] != 'b') {
			mexPrintf("unknown option\n");
			exit_with_help();
			return false;
		}
		probability = strtol(tokens[i + 1].c_str(), nullptr, 10) != 0;
	}
	return true;
}

void read_sparse_instance(const mxArray *matrix, mwIndex i, feature_node *row, int feature_count,
                          double bias)
{
	const mwIndex *ir = mxGetIr(matrix);
	const mwIndex *jc = mxGetJc(matrix);
	const double *values = mxGetPr(matrix);
	feature_node *node = row;
	for (mwIndex k = jc[i]; k < jc[i + 1] && ir[k] < (mwIndex)feature_count; k++, node++) {
		node->index = (int)ir[k] + 1;
		node->value = values[k];
	}
	if (bias >= 0) {
		node->index = feature_count + 1;
		node->value = bias;
		node++;
	}
	node->index = -1;
}

void do_predict(int nlhs, mxArray *plhs[], const mxArray *prhs[], const model *model_,
                int predict_probability_flag)
{
	const int nr_class = get_nr_class(model_);
	const int nr_feature = get_nr_feature(model_);
	const int columns = weight_columns(model_);

	const mxArray *labels = prhs[0];
	const mxArray *matrix = prhs[1];
	const mwSize l = col_format_flag ? mxGetN(matrix) : mxGetM(matrix);
	if ((mwSize)mxGetM(labels) != l) {
		mexPrintf("Length of label vector does not match # of instances.\n");
		fake_answer(nlhs, plhs);
		return;
	}
	if (mxGetN(labels) != 1) {
		mexPrintf("label (1st argument) should be a vector (# of column is 1).\n");
		fake_answer(nlhs, plhs);
		return;
	}
	if (!within_index_limits(0, l, 0)) {
		mexPrintf("%s", index_limits_message);
		fake_answer(nlhs, plhs);
		return;
	}
	if (!col_format_flag) {
		matrix = transposed(prhs[1]);
		if (!matrix) {
			mexPrintf("Error: cannot transpose testing instance matrix\n");
			fake_answer(nlhs, plhs);
			return;
		}
	}

	std::vector<feature_node> row((size_t)nr_feature + 2);
	std::vector<double> values((size_t)nr_class);
	const int values_per_instance = predict_probability_flag ? nr_class : columns;
	mxArray *predicted = mxCreateDoubleMatrix(l, 1, mxREAL);
	mxArray *scores = nlhs > 2 ? mxCreateDoubleMatrix(l, values_per_instance, mxREAL) : nullptr;
	double *predicted_out = mxGetPr(predicted);
	double *scores_out = scores ? mxGetPr(scores) : nullptr;
	const double *given = mxGetPr(labels);

	int correct = 0;
	for (mwIndex i = 0; i < l; i++) {
		read_sparse_instance(matrix, i, row.data(), nr_feature, model_->bias);
		const int label = predict_probability_flag
		                          ? predict_probability(model_, row.data(), values.data())
		                          : predict_values(model_, row.data(), values.data());
		predicted_out[i] = label;
		if (scores_out)
			for (int k = 0; k < values_per_instance; k++)
				scores_out[i + (mwIndex)k * l] = values[k];
		if ((double)label == given[i])
			correct++;
	}

	const double accuracy = (double)correct / (double)l * 100;
	mexPrintf("Accuracy = %g%% (%d/%d)\n", accuracy, correct, (int)l);
	plhs[0] = predicted;
	if (nlhs > 1) {
		plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
		*mxGetPr(plhs[1]) = accuracy;
	}
	if (scores)
		plhs[2] = scores;
}

} // namespace

extern "C" const char *mexVersion() { return "MATLAB R14 native"; }

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	col_format_flag = 0;
	if (nrhs < 3 || nrhs > 5) {
		exit_with_help();
		fake_answer(nlhs, plhs);
		return;
	}
	if (nrhs == 5) {
		std::string flag;
		if (!read_text(prhs[4], flag)) {
			exit_with_help();
			fake_answer(nlhs, plhs);
			return;
		}
		col_format_flag = flag == "col";
	}
	if (const char *error = check_double_inputs(prhs[0], prhs[1])) {
		mexPrintf("%s", error);
		fake_answer(nlhs, plhs);
		return;
	}
	if (!mxIsStruct(prhs[2])) {
		mexPrintf("model file should be a struct array\n");
		fake_answer(nlhs, plhs);
		return;
	}
	int predict_probability_flag = 0;
	if (nrhs >= 4 && !parse_options(prhs[3], predict_probability_flag)) {
		fake_answer(nlhs, plhs);
		return;
	}

	const model_ptr model_((model *)malloc(sizeof(model)));
	if (const char *error = matlab_matrix_to_model(model_.get(), prhs[2])) {
		mexPrintf("Error: can't read model: %s\n", error);
		fake_answer(nlhs, plhs);
		return;
	}
	if (predict_probability_flag && !check_probability_model(model_.get())) {
		mexPrintf("probability output is only supported for logistic regression\n");
		predict_probability_flag = 0;
	}
	if (mxIsSparse(prhs[1]))
		do_predict(nlhs, plhs, prhs, model_.get(), predict_probability_flag);
	else {
		mexPrintf("Testing_instance_matrix must be sparse\n");
		fake_answer(nlhs, plhs);
	}
}
