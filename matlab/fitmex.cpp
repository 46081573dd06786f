// The training module: fitmex(labels, instances, 'options', 'col') returns
// a model structure, or with -v the cross-validation accuracy in percent,
// or with -C the best C of a cross-validated search, its accuracy, the
// path of the search and the model trained at the best C.
// It never raises a MATLAB error: a failure prints one message and
// answers with an empty matrix.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "instance_matrix.h"
#include "linear.h"
#include "linear_model_matlab.h"
#include "mex.h"
#include "mex_args.h"
#include "model_ptr.h"
#include "model_shape.h"
#include "problem_owner.h"
#include "training/cost_search.h"
#include "training/cross_validation.h"
#include "training_options.h"

namespace {

const char usage_head[] =
	"Usage: model = train(training_label_vector, training_instance_matrix, 'vordane_options', 'col');\n"
	"vordane_options:\n";
// The options of fitmex alone, after the training options.
const char usage_tail[] =
	"-b probability_estimates : with -v and more than one output, out-of-fold probability estimates instead of decision values, 0 or 1 (default 0; -s 0 and 6 only)\n"
	"-C : search C by cross validation (with -v n; 5 folds without -v) over C = c times powers of two up to 1024, in long strides first and then around the best, c from -c or else from the data; returns [best_C, best_accuracy, path, model]\n"
	"col:\n"
	"\tif 'col' is setted, training_instance_matrix is parsed in column format, otherwise is in row format\n";

// The most outputs a call fills: with -v the accuracy, the out-of-fold
// labels, values and the class order; with -C the best C, its accuracy,
// the path and the model.
const int most_outputs = 4;

const module_entry entry{std::string(usage_head) + training_options_usage + usage_tail, 1,
                         most_outputs};

void print_null(const char *) {}

// What the arguments after the instances ask for: the training options,
// and those of fitmex alone.
struct fit_options {
	training_options training;
	bool probability = false; // out-of-fold probability estimates
	bool search = false;      // the cross-validated search for C
	bool col = false;
};

// The folds of a search for C without -v.
const int default_search_folds = 5;

// Reads the options and the layout flag; refuses them, after any message
// of the options, with the usage.
fit_options parse_command_line(int nrhs, const mxArray *prhs[])
{
	fit_options options;
	std::string text;
	if (nrhs == 4)
		options.col = read_layout_flag(prhs[3]);
	if (nrhs >= 3) {
		const host_options own{"b",
		                       [&options](const std::string &option, const char *value) {
					       if (option[1] == 'C')
						       options.search = true;
					       else
						       options.probability = parse_int(value) != 0;
					       return true;
				       },
		                       "C"};
		std::string messages;
		const auto collect = [&messages](const char *message) { messages += message; };
		if (!read_text(prhs[2], text) ||
		    !parse_training_options(text, options.training, collect, &own))
			throw refusal::usage(messages);
	}
	if (options.search && options.training.nr_fold == 0)
		options.training.nr_fold = default_search_folds;

	set_print_string_function(options.training.quiet ? &print_null : nullptr);
	return options;
}

// The training problem and the storage it points into: one row of nodes
// per instance, bias node included, all in one block.
struct training_problem {
	std::unique_ptr<feature_node[]> nodes;
	problem_owner owner;

	const problem &prob() const { return owner.prob(); }
};

// Fills problem from the labels and the (checked, sparse) instance matrix;
// refuses them when they cannot be read.
void read_problem_sparse(const mxArray *label_vec, const mxArray *instance_mat,
                         const training_options &options, bool col, training_problem &problem)
{
	const instance_matrix matrix(instance_mat, col);
	const mwSize d = matrix.features();
	std::vector<int> y = check_labelled_instances(
		label_vec, matrix, {label_columns::any, true, label_values::truncated});

	optional_pool pool(options.nr_thread);
	instance_rows rows;
	matrix.read_rows((int)d, options.bias, rows, pool.get());
	const int n = options.bias >= 0 ? (int)d + 1 : (int)d;
	problem.nodes = std::move(rows.nodes);
	problem.owner = problem_owner(std::move(y), std::move(rows.x), n, options.bias);
}

// Reads the problem, and returns the parameters of the options; refuses
// them with the message of a problem that cannot be read, then that of
// the parameters, which are checked even when the problem could not be
// read.
parameter read_problem(const mxArray *labels, const mxArray *instances, fit_options &fit,
                       training_problem &problem)
{
	std::string messages;
	try {
		read_problem_sparse(labels, instances, fit.training, fit.col, problem);
	} catch (const refusal &unread) {
		messages = unread.what();
	}
	const parameter param = fit.training.param();
	if (const char *error = check_parameter(&problem.prob(), &param))
		messages += std::string("Error: ") + error + "\n";
	if (!messages.empty())
		throw refusal(messages);
	return param;
}

// Prints and returns the percentage of instances whose out-of-fold label
// is their own.
double accuracy_of(const problem &prob, const std::vector<int> &target)
{
	const double accuracy = accuracy_percent(prob, target.data());
	mexPrintf("Cross Validation Accuracy = %g%%\n", accuracy);
	return accuracy;
}

// The accuracy alone, as cross-validation always answered.
void cross_validate(mxArray *plhs[], const problem &prob, const parameter &param,
                    const training_options &options, stop_flag &stop)
{
	std::vector<int> target(prob.l);
	cross_validate_with_engine(prob, param, options, target.data(), &stop);
	plhs[0] = double_scalar(accuracy_of(prob, target));
}

// The accuracy, and for every instance its out-of-fold label and values,
// with the labels in the values' column order.
void cross_validate_with_values(int nlhs, mxArray *plhs[], const problem &prob,
                                const parameter &param, const training_options &options,
                                bool probability_asked, stop_flag &stop)
{
	const bool logistic = param.solver_type == L2R_LR || param.solver_type == L1R_LR;
	if (probability_asked && !logistic && nlhs > 2)
		mexPrintf("probability output is only supported for logistic regression\n");
	const bool probability = probability_asked && logistic;
	const int nr_class = get_problem_labels(&prob, nullptr);
	std::vector<int> labels(nr_class);
	get_problem_labels(&prob, labels.data());
	const int width = probability ? nr_class : weight_columns(nr_class, param.solver_type);
	std::vector<int> target(prob.l);
	std::vector<double> values((size_t)prob.l * width);
	engine_choice engines(training_seed, options.nr_thread, &stop);
	cross_validation_values_on(&prob, &param, options.nr_fold, probability, engines,
	                           target.data(), values.data());

	array_ptr predicted(mxCreateDoubleMatrix(prob.l, 1, mxREAL));
	std::copy(target.begin(), target.end(), mxGetPr(predicted.get()));
	array_ptr by_class(mxCreateDoubleMatrix(prob.l, width, mxREAL));
	double *out = mxGetPr(by_class.get());
	for (int i = 0; i < prob.l; i++)
		for (int k = 0; k < width; k++)
			out[i + (size_t)k * prob.l] = values[(size_t)i * width + k];
	array_ptr order(mxCreateDoubleMatrix(nr_class, 1, mxREAL));
	std::copy(labels.begin(), labels.end(), mxGetPr(order.get()));

	plhs[0] = double_scalar(accuracy_of(prob, target));
	plhs[1] = predicted.release();
	if (nlhs > 2)
		plhs[2] = by_class.release();
	if (nlhs > 3)
		plhs[3] = order.release();
}

const char single_class_message[] =
	"Error: the search for C needs instances of at least two classes\n";

// The best C, its accuracy, the path (one row per C, in increasing C: C,
// accuracy, the solvers' passes) and the model trained on all the data at
// the best C, as many as asked for (the model is trained only when
// asked), after a line for every C and one for the best; refused when
// there is nothing to search.
void search_cost(int nlhs, mxArray *plhs[], const problem &prob, const parameter &param,
                 const training_options &options, stop_flag &stop)
{
	if (get_problem_labels(&prob, nullptr) < 2)
		throw refusal(single_class_message);
	double best_C, best_accuracy, *path = nullptr;
	model *best_model = nullptr;
	engine_choice engines(training_seed, options.nr_thread, &stop);
	const int steps = cost_search_model_on(
		prob, param, options.nr_fold, options.C_given ? param.C : 0, engines, &best_C,
		&best_accuracy, &path, nlhs > 3 ? &best_model : nullptr);
	const std::unique_ptr<double, decltype(&free)> owner(path, &free);
	const model_ptr best_owner(best_model);
	const int columns = 3;
	array_ptr rows(mxCreateDoubleMatrix(steps, columns, mxREAL));
	double *out = mxGetPr(rows.get());
	for (int s = 0; s < steps; s++) {
		mexPrintf("C = %g Cross Validation Accuracy = %g%%\n", path[columns * s],
		          path[columns * s + 1]);
		for (int c = 0; c < columns; c++)
			out[s + c * steps] = path[columns * s + c];
	}
	mexPrintf("Best C = %g Cross Validation Accuracy = %g%%\n", best_C, best_accuracy);
	plhs[0] = double_scalar(best_C);
	if (nlhs > 1)
		plhs[1] = double_scalar(best_accuracy);
	if (nlhs > 2)
		plhs[2] = rows.release();
	if (nlhs > 3)
		write_model_structure(plhs + 3, best_owner.get());
}

// The model, as its structure.
void train(mxArray *plhs[], const problem &prob, const parameter &param,
           const training_options &options, stop_flag &stop)
{
	const model_ptr model_(train_with_engine(prob, param, options, &stop));
	write_model_structure(plhs, model_.get());
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	run_entry(entry, nlhs, plhs, [&] {
		if (nrhs < 2 || nrhs > 4)
			throw refusal::usage();
		check_double_inputs(prhs[0], prhs[1]);
		fit_options fit = parse_command_line(nrhs, prhs);
		if (!mxIsSparse(prhs[1]))
			throw refusal("Training_instance_matrix must be sparse\n");
		training_problem problem;
		const parameter param = read_problem(prhs[0], prhs[1], fit, problem);

		const training_options &options = fit.training;
		host_stop stop;
		if (fit.search)
			search_cost(nlhs, plhs, problem.prob(), param, options, stop);
		else if (options.nr_fold > 0 && nlhs > 1)
			cross_validate_with_values(std::min(nlhs, most_outputs), plhs,
			                           problem.prob(), param, options, fit.probability,
			                           stop);
		else if (options.nr_fold > 0)
			cross_validate(plhs, problem.prob(), param, options, stop);
		else
			train(plhs, problem.prob(), param, options, stop);
	});
}
