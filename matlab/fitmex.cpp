// The training module: fitmex(labels, instances, 'options', 'col') returns
// a model structure, or with -v the cross-validation accuracy in percent.
// It never raises a MATLAB error: a failure prints one message and
// answers with an empty matrix.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "linear.h"
#include "linear_model_matlab.h"
#include "mex.h"
#include "mex_args.h"
#include "solver_defaults.h"

namespace {

parameter param;
problem prob;
feature_node *x_space;
model *model_;
int cross_validation_flag;
int nr_fold;
int col_format_flag;
double bias;

const char usage_text[] =
	"Usage: model = train(training_label_vector, training_instance_matrix, 'vordane_options', 'col');\n"
	"vordane_options:\n"
	"-s type : set type of solver (default 1)\n"
	"\t0 -- L2-regularized logistic regression\n"
	"\t1 -- L2-regularized L2-loss support vector classification (dual)\n"
	"\t2 -- L2-regularized L2-loss support vector classification (primal)\n"
	"\t3 -- L2-regularized L1-loss support vector classification (dual)\n"
	"\t4 -- multi-class support vector classification by Crammer and Singer\n"
	"\t5 -- L1-regularized L2-loss support vector classification\n"
	"\t6 -- L1-regularized logistic regression\n"
	"-c cost : set the parameter C (default 1)\n"
	"-e epsilon : set tolerance of termination criterion\n"
	"\t-s 0 and 2\n"
	"\t\t|f'(w)|_2 <= eps*min(pos,neg)/l*|f'(w0)|_2,\n"
	"\t\twhere f is the primal function, (default 0.01)\n"
	"\t-s 1, 3, and 4\n"
	"\t\tDual maximal violation <= eps; similar to quelmar (default 0.1)\n"
	"\t-s 5 and 6\n"
	"\t\t|f'(w)|_inf <= eps*min(pos,neg)/l*|f'(w0)|_inf,\n"
	"\t\twhere f is the primal function (default 0.01)\n"
	"-B bias : if bias >= 0, instance x becomes [x; bias]; if < 0, no bias term added (default -1)\n"
	"-wi weight: weights adjust the parameter C of different classes (see README for details)\n"
	"-v n: n-fold cross validation mode\n"
	"-q : quiet mode (no outputs)\n"
	"col:\n"
	"\tif 'col' is setted, training_instance_matrix is parsed in column format, otherwise is in row format\n";

void exit_with_help() { mexPrintf("%s", usage_text); }

void fake_answer(mxArray *plhs[]) { plhs[0] = mxCreateDoubleMatrix(0, 0, mxREAL); }

void print_null(const char *) {}

// Starts every call from empty state and releases what the call allocated
// on every way out, including a host error unwinding through the entry.
struct call_state {
	call_state()
	{
		param.weight_label = nullptr;
		param.weight = nullptr;
		prob.y = nullptr;
		prob.x = nullptr;
		x_space = nullptr;
		model_ = nullptr;
	}
	~call_state()
	{
		destroy_param(&param);
		free(prob.y);
		free(prob.x);
		free(x_space);
		free_and_destroy_model(&model_);
	}
	call_state(const call_state &) = delete;
	call_state &operator=(const call_state &) = delete;
};

void add_weight(int label, double weight)
{
	const size_t count = (size_t)param.nr_weight + 1;
	param.weight_label = (int *)realloc(param.weight_label, sizeof(int) * count);
	param.weight = (double *)realloc(param.weight, sizeof(double) * count);
	param.weight_label[count - 1] = label;
	param.weight[count - 1] = weight;
	param.nr_weight = (int)count;
}

// Acts on one option other than -q and its value; false, after any
// message, when the parse must fail.
bool apply_option(const std::string &option, const char *value)
{
	switch (option[1]) {
	case 's':
		param.solver_type = (int)strtol(value, nullptr, 10);
		return true;
	case 'c':
		param.C = strtod(value, nullptr);
		return true;
	case 'e':
		param.eps = strtod(value, nullptr);
		return true;
	case 'B':
		bias = strtod(value, nullptr);
		return true;
	case 'w':
		add_weight((int)strtol(option.c_str() + 2, nullptr, 10), strtod(value, nullptr));
		return true;
	case 'v':
		cross_validation_flag = 1;
		nr_fold = (int)strtol(value, nullptr, 10);
		if (nr_fold < 2) {
			mexPrintf("n-fold cross validation: n must >= 2\n");
			return false;
		}
		return true;
	default:
		mexPrintf("unknown option\n");
		return false;
	}
}

int parse_command_line(int nrhs, const mxArray *prhs[])
{
	param.solver_type = L2R_L2LOSS_SVC_DUAL;
	param.C = 1;
	param.eps = INFINITY;
	param.nr_weight = 0;
	cross_validation_flag = 0;
	col_format_flag = 0;
	bias = -1;

	std::string text;
	if (nrhs == 4) {
		if (!read_text(prhs[3], text))
			return 1;
		col_format_flag = text == "col";
	}
	if (nrhs >= 3 && !read_text(prhs[2], text))
		return 1;
	const std::vector<std::string> tokens =
		nrhs >= 3 ? split_tokens(text) : std::vector<std::string>();

	bool quiet = false;
	for (size_t i = 0; i < tokens.size() && tokens[i][0] == '-'; i++) {
		if (tokens[i][1] == 'q')
			quiet = true;
		else if (i + 1 == tokens.size() || !apply_option(tokens[i], tokens[i + 1].c_str()))
			return 1;
		else
			i++;
	}

	set_print_string_function(quiet ? &print_null : nullptr);
	if (param.eps == INFINITY)
		param.eps = default_tolerance(param.solver_type);
	return 0;
}

// Labels are truncated toward zero into 32-bit integers; a value that has
// no such integer (NaN, infinite, out of range) cannot be a label.
bool labels_fit(const double *labels, mwSize l)
{
	int label;
	for (mwSize i = 0; i < l; i++)
		if (!to_integer(labels[i], INT_MIN, INT_MAX, label))
			return false;
	return true;
}

int read_problem_sparse(const mxArray *label_vec, const mxArray *instance_mat)
{
	prob.x = nullptr;
	prob.y = nullptr;
	x_space = nullptr;

	const mxArray *matrix = instance_mat;
	if (!col_format_flag) {
		matrix = transposed(instance_mat);
		if (!matrix) {
			mexPrintf("Error: cannot transpose training instance matrix\n");
			return -1;
		}
	}
	const mwSize d = mxGetM(matrix);
	const mwSize l = mxGetN(matrix);
	if ((mwSize)mxGetM(label_vec) != l) {
		mexPrintf("Length of label vector does not match # of instances.\n");
		return -1;
	}
	const mwIndex *ir = mxGetIr(matrix);
	const mwIndex *jc = mxGetJc(matrix);
	const double *values = mxGetPr(matrix);
	const double *labels = mxGetPr(label_vec);
	if (!within_index_limits(d, l, jc[l])) {
		mexPrintf("%s", index_limits_message);
		return -1;
	}
	if (!labels_fit(labels, l)) {
		mexPrintf("Error: labels must be finite and within the 32-bit integer range\n");
		return -1;
	}

	prob.y = (int *)malloc(sizeof(int) * l);
	prob.x = (feature_node **)malloc(sizeof(feature_node *) * l);
	x_space = (feature_node *)malloc(sizeof(feature_node) * (mxGetNzmax(matrix) + 2 * l));
	prob.bias = bias;
	feature_node *node = x_space;
	for (mwIndex i = 0; i < l; i++) {
		prob.y[i] = (int)labels[i];
		prob.x[i] = node;
		for (mwIndex k = jc[i]; k < jc[i + 1]; k++, node++) {
			node->index = (int)ir[k] + 1;
			node->value = values[k];
		}
		if (bias >= 0) {
			node->index = (int)d + 1;
			node->value = bias;
			node++;
		}
		node->index = -1;
		node++;
	}
	prob.l = (int)l;
	prob.n = bias >= 0 ? (int)d + 1 : (int)d;
	return 0;
}

double do_cross_validation()
{
	std::vector<int> target(prob.l);
	cross_validation(&prob, &param, nr_fold, target.data());
	int correct = 0;
	for (int i = 0; i < prob.l; i++)
		if (target[i] == prob.y[i])
			correct++;
	const double accuracy = 100.0 * correct / prob.l;
	mexPrintf("Cross Validation Accuracy = %g%%\n", accuracy);
	return accuracy;
}

} // namespace

extern "C" const char *mexVersion() { return "MATLAB R14 native"; }

void mexFunction(int, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	srand(1);
	const call_state state;
	if (nrhs < 2 || nrhs > 4) {
		exit_with_help();
		fake_answer(plhs);
		return;
	}
	if (const char *error = check_double_inputs(prhs[0], prhs[1])) {
		mexPrintf("%s", error);
		fake_answer(plhs);
		return;
	}
	if (parse_command_line(nrhs, prhs)) {
		exit_with_help();
		fake_answer(plhs);
		return;
	}
	if (!mxIsSparse(prhs[1])) {
		mexPrintf("Training_instance_matrix must be sparse\n");
		fake_answer(plhs);
		return;
	}
	const int read_status = read_problem_sparse(prhs[0], prhs[1]);
	const char *error = check_parameter(&prob, &param);
	if (read_status != 0 || error) {
		if (error)
			mexPrintf("Error: %s\n", error);
		fake_answer(plhs);
		return;
	}

	if (cross_validation_flag) {
		plhs[0] = mxCreateDoubleMatrix(1, 1, mxREAL);
		*mxGetPr(plhs[0]) = do_cross_validation();
		return;
	}
	model_ = train(&prob, &param);
	if (const char *message = model_to_matlab_structure(plhs, model_)) {
		mexPrintf("Error: can't convert quelmar model to matrix structure: %s\n", message);
		fake_answer(plhs);
	}
}
