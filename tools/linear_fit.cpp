// linear-fit [options] training_file [model_file]: trains a model on a
// data file in the sparse text format and writes the model file, or with
// -v reports the accuracy of cross-validation, or with -C searches C by
// cross-validation and writes the model trained at the best C.  The options, their
// defaults and messages are those of fitmex, and so are the results: the
// same random source seeded with 1, the same engines.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "data_file.h"
#include "files/model_file.h"
#include "linear.h"
#include "model_ptr.h"
#include "problem_limits.h"
#include "problem_owner.h"
#include "training_options.h"

namespace {

const char program[] = "linear-fit";

const char usage_head[] = "Usage: linear-fit [options] training_file [model_file]\n"
			  "options:\n";
const char usage_tail[] =
	"-C : search C by cross validation (with -v n; 5 folds without -v) over C = c times powers of two up to 1024, in long strides first and then around the best, c from -c or else from the data, print the path and write the model trained at the best C\n"
	"--help : print this text\n"
	"--version : print the version\n"
	"model_file: where the model is written (default: the training file's name, its folders left out, with \".model\" appended, in the current folder); -v without -C writes none\n";

void print_null(const char *) {}

// The folds of a search for C without -v.
const int default_search_folds = 5;

// What the command line asks for.
struct fit_request {
	training_options options;
	bool search = false; // -C: the cross-validated search for C
	std::string training_file;
	std::string model_file;
};

// The model file's default name: the training file's base name with
// ".model" appended.
std::string default_model_file(const std::string &training_file)
{
	return training_file.substr(training_file.rfind('/') + 1) + ".model";
}

// Reads the command line into request; exit_success when it is usable,
// else the exit status after the message.
int parse_command_line(const std::vector<std::string> &arguments, fit_request &request)
{
	if (arguments.empty()) {
		fprintf(stderr, "%s%s%s", usage_head, training_options_usage, usage_tail);
		return exit_failure;
	}
	std::string message;
	size_t files = 0;
	const auto keep = [&message](const char *text) { message += text; };
	const host_options own{"",
	                       [&request](const std::string &, const char *) {
				       request.search = true;
				       return true;
			       },
	                       "C"};
	if (!parse_training_options(arguments, request.options, keep, &files, &own))
		return fail_with_hint(
			refused_options(arguments, files, message, training_value_options),
			program);
	if (const std::string misplaced = misplaced_option(arguments, files); !misplaced.empty())
		return fail_with_hint(misplaced, program);
	if (request.search && request.options.nr_fold == 0)
		request.options.nr_fold = default_search_folds;
	const size_t names = arguments.size() - files;
	if (names < 1 || names > 2)
		return fail_with_hint("Error: give a training file and at most one model file\n",
		                      program);
	request.training_file = arguments[files];
	request.model_file =
		names == 2 ? arguments[files + 1] : default_model_file(request.training_file);
	return exit_success;
}

// The training set and the storage its problem points into: the rows of
// each range of the file in a block of their own, so that no row moves
// once it is read.
struct training_set {
	std::vector<row_block> blocks;
	problem_owner instances;

	const problem &prob() const { return instances.prob(); }
};

// Reads the training set of the file; false, with the message, when it
// cannot be read or does not fit the library's records.
bool read_training_set(const fit_request &request, training_set &set, std::string &message)
{
	const double bias = request.options.bias;
	int max_index = 0;
	std::vector<int> y;
	// The bias feature follows the last feature, known only at the end, so
	// its nodes get their index then.
	const auto consume = [&](const sparse_text &text) {
		y.insert(y.end(), text.y, text.y + text.l);
		set.blocks.emplace_back();
		append_rows(text, {INT_MAX, bias, 0}, set.blocks.back());
		max_index = std::max(max_index, text.max_index);
	};
	const char *file_name = request.training_file.c_str();
	if (!read_data_file(file_name, !request.options.quiet, consume, message))
		return false;
	if (!instances_fit(y.size())) {
		message = request.training_file +
		          " has more instances than 32-bit indices can number";
		return false;
	}
	std::vector<feature_node *> x;
	for (row_block &block : set.blocks)
		for (size_t r = 0; r < block.rows(); r++) {
			x.push_back(&block.nodes[block.start[r]]);
			if (bias >= 0)
				block.nodes[block.start[r + 1] - 2].index = max_index + 1;
		}
	const int n = bias >= 0 ? max_index + 1 : max_index;
	set.instances = problem_owner(std::move(y), std::move(x), n, bias);
	return true;
}

// Prints the accuracy of cross-validation as fitmex does, whatever -q
// says.
void cross_validate(const problem &prob, const parameter &param, const training_options &options)
{
	std::vector<int> target(prob.l);
	cross_validate_with_engine(prob, param, options, target.data());
	printf("Cross Validation Accuracy = %g%%\n", accuracy_percent(prob, target.data()));
}

// Searches C as fitmex -C does, printing a line for every C and one for the
// best, whatever -q says; answers the model trained on all the data at the
// best C, or null when there is nothing to search.
model_ptr search_cost(const problem &prob, const parameter &param, const training_options &options)
{
	if (get_problem_labels(&prob, nullptr) < 2)
		return nullptr;
	double best_C, best_accuracy, *path = nullptr;
	model *best_model = nullptr;
	const int steps = cost_search_model(
		&prob, &param, options.nr_fold, options.C_given ? param.C : 0, training_seed,
		options.nr_thread, &best_C, &best_accuracy, &path, &best_model);
	const std::unique_ptr<double, decltype(&free)> owner(path, &free);
	model_ptr best(best_model);
	const int columns = 3; // C, accuracy, the solvers' passes
	for (int s = 0; s < steps; s++)
		printf("C = %g Cross Validation Accuracy = %g%%\n", path[columns * s],
		       path[columns * s + 1]);
	printf("Best C = %g Cross Validation Accuracy = %g%%\n", best_C, best_accuracy);
	return best;
}

int fit(const fit_request &request)
{
	training_set set;
	std::string message;
	if (!read_training_set(request, set, message))
		return fail(message);
	training_options options = request.options;
	const parameter param = options.param();
	if (const char *error = check_parameter(&set.prob(), &param))
		return fail(error);
	model_ptr model_;
	if (request.search) {
		model_ = search_cost(set.prob(), param, options);
		if (!model_)
			return fail("the search for C needs instances of at least two classes");
	} else if (options.nr_fold > 0) {
		cross_validate(set.prob(), param, options);
		return exit_success;
	} else {
		model_.reset(train_with_engine(set.prob(), param, options));
	}
	if (const model_file_fault fault = write_model_file(request.model_file.c_str(), *model_)) {
		fputs(fault.message.c_str(), stderr);
		return exit_failure;
	}
	return exit_success;
}

int run(const std::vector<std::string> &arguments)
{
	if (asks_for_help(arguments)) {
		printf("%s%s%s", usage_head, training_options_usage, usage_tail);
		return exit_success;
	}
	if (asks_for_version(arguments))
		return print_version(program);
	fit_request request;
	if (const int status = parse_command_line(arguments, request))
		return status;
	set_print_string_function(request.options.quiet ? &print_null : nullptr);
	return fit(request);
}

} // namespace

int main(int argc, char **argv)
{
	end_on_interrupt_or_termination();
	return guarded([&] { return run(arguments_of(argc, argv)); });
}
