// The training module: fitmex(labels, instances, 'options', 'col') returns
// a model structure, or with -v the cross-validation accuracy in percent.
// It never raises a MATLAB error: a failure prints one message and
// answers with an empty matrix.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "instance_matrix.h"
#include "linear.h"
#include "linear_model_matlab.h"
#include "mex.h"
#include "mex_args.h"
#include "model_ptr.h"
#include "model_shape.h"
#include "solver_defaults.h"

namespace {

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
	"-n threads : train with the parallel engine on this many threads; its results are the same for every thread count (default: the serial engine)\n"
	"-b probability_estimates : with -v and more than one output, out-of-fold probability estimates instead of decision values, 0 or 1 (default 0; -s 0 and 6 only)\n"
	"col:\n"
	"\tif 'col' is setted, training_instance_matrix is parsed in column format, otherwise is in row format\n";

void exit_with_help() { mexPrintf("%s", usage_text); }

// The outputs a call fills: the model or accuracy, and with -v the
// out-of-fold labels, values and the class order.
const int most_outputs = 4;

void fake_answer(int nlhs, mxArray *plhs[])
{
	for (int i = 0; i < std::clamp(nlhs, 1, most_outputs); i++)
		plhs[i] = mxCreateDoubleMatrix(0, 0, mxREAL);
}

void print_null(const char *) {}

// What the arguments after the instances ask for.
struct training_options {
	int solver_type = L2R_L2LOSS_SVC_DUAL;
	double C = 1;
	std::optional<double> eps; // the solver type's default when not given
	std::vector<int> weight_label;
	std::vector<double> weight; // factor on C for the label at the same position
	double bias = -1;
	int nr_fold = 0;          // folds of cross-validation; 0: train a model
	int nr_thread = 0;        // threads of the parallel engine; 0: the serial engine
	bool probability = false; // out-of-fold probability estimates
	bool quiet = false;
	bool col = false;

	// The library's parameters; the weight arrays stay with the options.
	parameter param()
	{
		const int nr_weight = (int)weight.size();
		const double tolerance = eps ? *eps : default_tolerance(solver_type);
		return {solver_type, tolerance, C, nr_weight, weight_label.data(), weight.data()};
	}
};

// Acts on one option other than -q and its value; false, after any
// message, when the parse must fail.
bool apply_option(training_options &options, const std::string &option, const char *value)
{
	switch (option[1]) {
	case 's':
		options.solver_type = parse_int(value);
		return true;
	case 'c':
		options.C = strtod(value, nullptr);
		return true;
	case 'e':
		options.eps = strtod(value, nullptr);
		return true;
	case 'B':
		options.bias = strtod(value, nullptr);
		return true;
	case 'w':
		options.weight_label.push_back(parse_int(option.c_str() + 2));
		options.weight.push_back(strtod(value, nullptr));
		return true;
	case 'n':
		return parse_thread_count(value, options.nr_thread);
	case 'b':
		options.probability = parse_int(value) != 0;
		return true;
	case 'v':
		options.nr_fold = parse_int(value);
		if (options.nr_fold < 2) {
			mexPrintf("n-fold cross validation: n must >= 2\n");
			return false;
		}
		return true;
	default:
		mexPrintf("unknown option\n");
		return false;
	}
}

// Reads the options and the layout flag; false, after any message, when
// the usage must follow.
bool parse_command_line(int nrhs, const mxArray *prhs[], training_options &options)
{
	std::string text;
	if (nrhs == 4) {
		if (!read_text(prhs[3], text))
			return false;
		options.col = text == "col";
	}
	if (nrhs >= 3) {
		if (!read_text(prhs[2], text))
			return false;
		const auto act = [&options](const std::string &option, const char *value) {
			if (option[1] != 'q')
				return apply_option(options, option, value);
			options.quiet = true;
			return true;
		};
		if (!walk_options(text, "q", act))
			return false;
	}

	set_print_string_function(options.quiet ? &print_null : nullptr);
	return true;
}

const char bad_label_message[] =
	"Error: labels must be finite and within the 32-bit integer range\n";

// The training problem and the storage it points into: one row of nodes
// per instance, bias node included, all in one block.
struct training_problem {
	std::vector<int> y;
	instance_rows rows;
	problem prob{};
};

// Fills problem from the labels and the (checked, sparse) instance matrix;
// false after a message when they cannot be read.
bool read_problem_sparse(const mxArray *label_vec, const mxArray *instance_mat,
                         const training_options &options, training_problem &problem)
{
	const instance_matrix matrix(instance_mat, options.col);
	const mwSize l = matrix.instances();
	const mwSize d = matrix.features();
	if (const char *error = label_mismatch(label_vec, l, label_columns::any)) {
		mexPrintf("%s", error);
		return false;
	}
	if (!within_index_limits(d, l)) {
		mexPrintf("%s", index_limits_message);
		return false;
	}
	// Labels are truncated toward zero into 32-bit integers; a value that
	// has no such integer (NaN, infinite, out of range) cannot be a label.
	const double *labels = mxGetPr(label_vec);
	problem.y.resize(l);
	for (mwIndex i = 0; i < l; i++)
		if (!to_integer(labels[i], INT_MIN, INT_MAX, problem.y[i])) {
			mexPrintf("%s", bad_label_message);
			return false;
		}
	// The solvers cannot converge on values that are not numbers.
	if (!matrix.finite()) {
		mexPrintf("%s", non_finite_message);
		return false;
	}

	std::optional<thread_pool> pool;
	if (options.nr_thread > 0)
		pool.emplace(options.nr_thread);
	matrix.read_rows((int)d, options.bias, problem.rows, pool ? &*pool : nullptr);
	const int n = options.bias >= 0 ? (int)d + 1 : (int)d;
	problem.prob = {(int)l, n, problem.y.data(), problem.rows.x.data(), options.bias};
	return true;
}

// Every call draws from the library's own generator seeded with 1, so
// identical calls give identical results and the host's rand is left alone.
const unsigned seed = 1;

// Prints and returns the percentage of instances whose out-of-fold label
// is their own.
double accuracy_of(const problem &prob, const std::vector<int> &target)
{
	int correct = 0;
	for (int i = 0; i < prob.l; i++)
		if (target[i] == prob.y[i])
			correct++;
	const double accuracy = 100.0 * correct / prob.l;
	mexPrintf("Cross Validation Accuracy = %g%%\n", accuracy);
	return accuracy;
}

mxArray *scalar(double value)
{
	mxArray *array = mxCreateDoubleMatrix(1, 1, mxREAL);
	*mxGetPr(array) = value;
	return array;
}

// The accuracy alone, as cross-validation always answered.
void cross_validate(mxArray *plhs[], const problem &prob, const parameter &param,
                    const training_options &options)
{
	std::vector<int> target(prob.l);
	if (options.nr_thread > 0)
		cross_validation_parallel(&prob, &param, options.nr_fold, seed, options.nr_thread,
		                          target.data());
	else
		cross_validation_seeded(&prob, &param, options.nr_fold, seed, target.data());
	plhs[0] = scalar(accuracy_of(prob, target));
}

// The accuracy, and for every instance its out-of-fold label and values,
// with the labels in the values' column order.
void cross_validate_with_values(int nlhs, mxArray *plhs[], const problem &prob,
                                const parameter &param, const training_options &options)
{
	const bool logistic = param.solver_type == L2R_LR || param.solver_type == L1R_LR;
	if (options.probability && !logistic && nlhs > 2)
		mexPrintf("probability output is only supported for logistic regression\n");
	const bool probability = options.probability && logistic;
	const int nr_class = get_problem_labels(&prob, nullptr);
	std::vector<int> labels(nr_class);
	get_problem_labels(&prob, labels.data());
	const int width = probability ? nr_class : weight_columns(nr_class, param.solver_type);
	std::vector<int> target(prob.l);
	std::vector<double> values((size_t)prob.l * width);
	cross_validation_values(&prob, &param, options.nr_fold, probability, seed,
	                        options.nr_thread, target.data(), values.data());

	array_ptr predicted(mxCreateDoubleMatrix(prob.l, 1, mxREAL));
	std::copy(target.begin(), target.end(), mxGetPr(predicted.get()));
	array_ptr by_class(mxCreateDoubleMatrix(prob.l, width, mxREAL));
	double *out = mxGetPr(by_class.get());
	for (int i = 0; i < prob.l; i++)
		for (int k = 0; k < width; k++)
			out[i + (size_t)k * prob.l] = values[(size_t)i * width + k];
	array_ptr order(mxCreateDoubleMatrix(nr_class, 1, mxREAL));
	std::copy(labels.begin(), labels.end(), mxGetPr(order.get()));

	plhs[0] = scalar(accuracy_of(prob, target));
	plhs[1] = predicted.release();
	if (nlhs > 2)
		plhs[2] = by_class.release();
	if (nlhs > 3)
		plhs[3] = order.release();
}

void train_or_validate(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	if (nrhs < 2 || nrhs > 4) {
		exit_with_help();
		fake_answer(nlhs, plhs);
		return;
	}
	if (const char *error = check_double_inputs(prhs[0], prhs[1])) {
		mexPrintf("%s", error);
		fake_answer(nlhs, plhs);
		return;
	}
	training_options options;
	if (!parse_command_line(nrhs, prhs, options)) {
		exit_with_help();
		fake_answer(nlhs, plhs);
		return;
	}
	if (!mxIsSparse(prhs[1])) {
		mexPrintf("Training_instance_matrix must be sparse\n");
		fake_answer(nlhs, plhs);
		return;
	}
	training_problem problem;
	const bool read = read_problem_sparse(prhs[0], prhs[1], options, problem);
	const parameter param = options.param();
	// The parameters are checked, and their message printed, even when the
	// problem could not be read.
	const char *error = check_parameter(&problem.prob, &param);
	if (!read || error) {
		if (error)
			mexPrintf("Error: %s\n", error);
		fake_answer(nlhs, plhs);
		return;
	}

	if (options.nr_fold > 0 && nlhs > 1) {
		cross_validate_with_values(std::min(nlhs, most_outputs), plhs, problem.prob, param,
		                           options);
		return;
	}
	if (options.nr_fold > 0) {
		cross_validate(plhs, problem.prob, param, options);
		return;
	}
	const model_ptr model_(options.nr_thread > 0 ? train_parallel(&problem.prob, &param, seed,
	                                                              options.nr_thread)
	                                             : train_seeded(&problem.prob, &param, seed));
	if (!write_model_structure(plhs, model_.get()))
		fake_answer(nlhs, plhs);
}

} // namespace

extern "C" const char *mexVersion() { return "MATLAB R14 native"; }

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	without_exceptions([&] { train_or_validate(nlhs, plhs, nrhs, prhs); },
	                   [&] { fake_answer(nlhs, plhs); });
}
