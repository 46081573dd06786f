// The prediction module: [predicted_label, accuracy, decision_values] =
// scoremex(labels, instances, model, 'options', 'col'), with probability
// estimates in place of decision values for logistic-regression models on
// request.  It never raises a MATLAB error: a failure prints one message
// and answers with empty matrices.
#include <algorithm>
#include <cstdint>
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
#include "option_walk.h"
#include "problem_limits.h"
#include "record_arrays.h"

namespace {

const char usage_text[] =
	"Usage: [predicted_label, accuracy, decision_values/prob_estimates] = predict(testing_label_vector, "
	"testing_instance_matrix, model, 'vordane_options','col')\n"
	"vordane_options:\n"
	"-b probability_estimates: whether to predict probability estimates, 0 or 1 (default 0)\n"
	"-n threads : predict on this many threads; the results are the same for every thread count (default 1)\n"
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

// What the options ask for.
struct prediction_options {
	bool probability = false;
	int nr_thread = 0; // 0: on the calling thread alone
};

// Reads the -b and -n options; false when the options are unusable, after
// printing why.
bool parse_options(const mxArray *options_array, prediction_options &options)
{
	std::string text;
	const auto act = [&options](const std::string &option, const char *value) {
		if (option[1] == 'b') {
			options.probability = parse_int(value) != 0;
			return true;
		}
		if (option[1] == 'n') {
			if (parse_thread_count(value, options.nr_thread))
				return true;
			mexPrintf("%s", thread_count_message);
			return false;
		}
		mexPrintf("unknown option\n");
		return false;
	};
	if (!read_text(options_array, text) || !walk_options(text, "", act)) {
		exit_with_help();
		return false;
	}
	return true;
}

// Where the predictions go: the label of every instance and, when asked
// for, its decision values or probability estimates, one column per value.
struct prediction_outputs {
	double *predicted;
	double *scores; // null when not asked for
	int values_per_instance;
	mwSize l;
};

// Predicts the instances [first, last), whose rows row(i) gives, into out;
// returns how many got their given label.
template <class Row> int predict_range(const model *model_, bool probability, mwIndex first,
                                       mwIndex last, Row row, const double *given,
                                       const prediction_outputs &out)
{
	std::vector<double> values((size_t)model_->nr_class);
	int correct = 0;
	for (mwIndex i = first; i < last; i++) {
		const feature_node *x = row(i);
		const int label = probability ? predict_probability(model_, x, values.data())
		                              : predict_values(model_, x, values.data());
		out.predicted[i] = label;
		if (out.scores)
			for (int k = 0; k < out.values_per_instance; k++)
				out.scores[i + (mwIndex)k * out.l] = values[k];
		if ((double)label == given[i])
			correct++;
	}
	return correct;
}

// Predicts every instance, in blocks of instances on the pool when there
// is one; returns how many got their given label.  One instance per column
// is read a column at a time into a row that the longest instance bounds,
// whatever the model's width; one per row is read into rows all at once.
int predict_instances(const model *model_, const instance_matrix &matrix, bool probability,
                      thread_pool *pool, const double *given, const prediction_outputs &out)
{
	const int nr_feature = get_nr_feature(model_);
	instance_rows rows;
	const size_t longest = matrix.by_columns() ? matrix.longest_column() + 2 : 0;
	if (!matrix.by_columns())
		matrix.read_rows(nr_feature, model_->bias, rows, pool);
	const mwSize l = out.l;
	const int blocks = pool ? (int)std::min<mwSize>(l, 16 * (mwSize)pool->threads()) : 1;
	std::vector<int> correct(std::max(blocks, 1), 0);
	const auto block = [&](int b) {
		const mwIndex first = (mwIndex)((uint64_t)l * b / blocks);
		const mwIndex last = (mwIndex)((uint64_t)l * (b + 1) / blocks);
		std::vector<feature_node> row(longest);
		const auto row_of = [&](mwIndex i) -> const feature_node * {
			if (!matrix.by_columns())
				return rows.x[i];
			matrix.write_column(i, nr_feature, model_->bias, row.data());
			return row.data();
		};
		correct[b] = predict_range(model_, probability, first, last, row_of, given, out);
	};
	parallel_for(pool, blocks, block);
	int total = 0;
	for (const int c : correct)
		total += c;
	return total;
}

void do_predict(int nlhs, mxArray *plhs[], const mxArray *prhs[], const model *model_, bool col,
                const prediction_options &options)
{
	const mxArray *labels = prhs[0];
	const instance_matrix matrix(prhs[1], col);
	const mwSize l = matrix.instances();
	if (const char *error = label_mismatch(labels, l, label_columns::one)) {
		mexPrintf("%s", error);
		fake_answer(nlhs, plhs);
		return;
	}
	if (!instances_fit(l)) {
		mexPrintf("%s", index_limits_message);
		fake_answer(nlhs, plhs);
		return;
	}
	// A prediction from a value that is not a number would be no
	// prediction at all, though it would be counted as one.
	if (!matrix.finite()) {
		mexPrintf("%s", non_finite_message);
		fake_answer(nlhs, plhs);
		return;
	}

	const int nr_class = get_nr_class(model_);
	const int values_per_instance =
		options.probability ? nr_class
				    : weight_columns(nr_class, model_->param.solver_type);
	array_ptr predicted(mxCreateDoubleMatrix(l, 1, mxREAL));
	array_ptr scores(nlhs > 2 ? mxCreateDoubleMatrix(l, values_per_instance, mxREAL) : nullptr);
	const prediction_outputs out{mxGetPr(predicted.get()),
	                             scores ? mxGetPr(scores.get()) : nullptr, values_per_instance,
	                             l};
	optional_pool pool(options.nr_thread);
	const int correct = predict_instances(model_, matrix, options.probability, pool.get(),
	                                      mxGetPr(labels), out);

	const double accuracy = (double)correct / (double)l * 100;
	mexPrintf("Accuracy = %g%% (%d/%d)\n", accuracy, correct, (int)l);
	plhs[0] = predicted.release();
	if (nlhs > 1) {
		plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
		*mxGetPr(plhs[1]) = accuracy;
	}
	if (scores)
		plhs[2] = scores.release();
}

void predict_all(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	if (nrhs < 3 || nrhs > 5) {
		exit_with_help();
		fake_answer(nlhs, plhs);
		return;
	}
	bool col = false;
	if (nrhs == 5) {
		std::string flag;
		if (!read_text(prhs[4], flag)) {
			exit_with_help();
			fake_answer(nlhs, plhs);
			return;
		}
		col = flag == "col";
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
	prediction_options options;
	if (nrhs >= 4 && !parse_options(prhs[3], options)) {
		fake_answer(nlhs, plhs);
		return;
	}

	const model_ptr model_(new_empty_model());
	if (!read_model_structure(model_.get(), prhs[2])) {
		fake_answer(nlhs, plhs);
		return;
	}
	if (options.probability && !check_probability_model(model_.get())) {
		mexPrintf("probability output is only supported for logistic regression\n");
		options.probability = false;
	}
	if (mxIsSparse(prhs[1]))
		do_predict(nlhs, plhs, prhs, model_.get(), col, options);
	else {
		mexPrintf("Testing_instance_matrix must be sparse\n");
		fake_answer(nlhs, plhs);
	}
}

} // namespace

extern "C" const char *mexVersion() { return "MATLAB R14 native"; }

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	without_exceptions([&] { predict_all(nlhs, plhs, nrhs, prhs); },
	                   [&] { fake_answer(nlhs, plhs); });
}
