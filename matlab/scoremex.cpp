// The prediction module: [predicted_label, accuracy, decision_values] =
// scoremex(labels, instances, model, 'options', 'col'), with probability
// estimates in place of decision values for logistic-regression models on
// request.  It never raises a MATLAB error: a failure prints one message
// and answers with empty matrices.
#include <algorithm>
#include <cstdint>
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

namespace {

const char usage_text[] =
	"Usage: [predicted_label, accuracy, decision_values/prob_estimates] = predict(testing_label_vector, "
	"testing_instance_matrix, model, 'vordane_options','col')\n"
	"vordane_options:\n"
	"-b probability_estimates: whether to predict probability estimates, 0 or 1 (default 0)\n"
	"-n threads : predict on this many threads; the results are the same for every thread count (default 1)\n"
	"col:\n"
	"\tif 'col' is setted testing_instance_matrix is parsed in column format, otherwise is in row format";

// Octave's output table has room only for the outputs the caller asked
// for, and always for the first.
const module_entry entry{usage_text, 1, 3};

// What the options ask for.
struct prediction_options {
	bool probability = false;
	int nr_thread = 0; // 0: on the calling thread alone
};

// Reads the -b and -n options; refuses, with why and the usage, options
// that are unusable.
prediction_options parse_options(const mxArray *options_array)
{
	prediction_options options;
	std::string text;
	const auto act = [&options](const std::string &option, const char *value) {
		if (option[1] == 'b') {
			options.probability = parse_int(value) != 0;
			return true;
		}
		if (option[1] == 'n') {
			if (parse_thread_count(value, options.nr_thread))
				return true;
			throw refusal::usage(thread_count_message);
		}
		throw refusal::usage("unknown option\n");
	};
	if (!read_text(options_array, text) || !walk_options(text, "", act))
		throw refusal::usage();
	return options;
}

// Where the predictions go: the label of every instance and, when asked
// for, its decision values or probability estimates, one column per value.
struct prediction_outputs {
	double *predicted;
	double *scores; // null when not asked for
	int values_per_instance;
	mwSize l;
};

// Instances predicted between two polls of the request to stop: few
// enough that a model of many classes still stops at once, enough that
// the poll costs nothing beside their products.
const mwIndex poll_instances = 64;

// Predicts the instances [first, last), whose rows row(i) gives, into out;
// returns how many got their given label.
template <class Row> int predict_range(const model *model_, bool probability, mwIndex first,
                                       mwIndex last, Row row, const double *given,
                                       const prediction_outputs &out, stop_flag &stop)
{
	std::vector<double> values((size_t)model_->nr_class);
	int correct = 0;
	for (mwIndex i = first; i < last; i++) {
		if ((i - first) % poll_instances == 0)
			stop.poll();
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
                      thread_pool *pool, const double *given, const prediction_outputs &out,
                      stop_flag &stop)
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
		correct[b] =
			predict_range(model_, probability, first, last, row_of, given, out, stop);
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
	// The model numbers the features that count; any others are dropped.
	check_labelled_instances(labels, matrix,
	                         {label_columns::one, false, label_values::compared});

	const int nr_class = get_nr_class(model_);
	const int values_per_instance =
		options.probability ? nr_class
				    : weight_columns(nr_class, model_->param.solver_type);
	array_ptr predicted(mxCreateDoubleMatrix(l, 1, mxREAL));
	array_ptr scores(nlhs > 2 ? mxCreateDoubleMatrix(l, values_per_instance, mxREAL) : nullptr);
	const prediction_outputs out{mxGetPr(predicted.get()),
	                             scores ? mxGetPr(scores.get()) : nullptr, values_per_instance,
	                             l};
	host_stop stop;
	optional_pool pool(options.nr_thread, &stop);
	const int correct = predict_instances(model_, matrix, options.probability, pool.get(),
	                                      mxGetPr(labels), out, stop);

	const double accuracy = (double)correct / (double)l * 100;
	mexPrintf("Accuracy = %g%% (%d/%d)\n", accuracy, correct, (int)l);
	plhs[0] = predicted.release();
	if (nlhs > 1)
		plhs[1] = double_scalar(accuracy);
	if (scores)
		plhs[2] = scores.release();
}

} // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
	run_entry(entry, nlhs, plhs, [&] {
		if (nrhs < 3 || nrhs > 5)
			throw refusal::usage();
		const bool col = nrhs == 5 && read_layout_flag(prhs[4]);
		check_double_inputs(prhs[0], prhs[1]);
		if (!mxIsStruct(prhs[2]))
			throw refusal("model file should be a struct array\n");
		prediction_options options =
			nrhs >= 4 ? parse_options(prhs[3]) : prediction_options{};
		const model_ptr model_ = read_model_structure(prhs[2]);
		if (options.probability && !check_probability_model(model_.get())) {
			mexPrintf("probability output is only supported for logistic regression\n");
			options.probability = false;
		}
		if (!mxIsSparse(prhs[1]))
			throw refusal("Testing_instance_matrix must be sparse\n");

		do_predict(nlhs, plhs, prhs, model_.get(), col, options);
	});
}
