// linear-score [-b 0|1] [-n threads] [-q] test_file model_file
// output_file: predicts the label of every instance of a data file in the
// sparse text format with a model file, writes one label a line (with -b 1
// a header line of the model's labels, and each label followed by its
// probability estimates) to the output file, or to the standard output
// for "-", and prints the accuracy against the file's labels.  The test
// file is streamed, one range at a time, and never held whole; with -n
// the instances of a range are predicted side by side.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "data_file.h"
#include "engine/parallel_for.h"
#include "engine/thread_pool.h"
#include "files/file_ptr.h"
#include "files/model_file.h"
#include "files/replaced_file.h"
#include "linear.h"
#include "model_ptr.h"
#include "option_walk.h"

namespace {

const char program[] = "linear-score";

const char usage_text[] =
	"Usage: linear-score [options] test_file model_file output_file\n"
	"options:\n"
	"-b probability_estimates : whether to predict probability estimates, 0 or 1 (default 0); with 1 the output file begins with the line \"labels\" and the model's labels, and every label is followed by the estimates in their order (-s 0 and 6 only)\n"
	"-n threads : predict on this many threads; the output is the same for every thread count (default 1)\n"
	"-q : quiet mode (no outputs)\n"
	"--help : print this text\n"
	"--version : print the version\n"
	"output_file: \"-\" for the standard output; the accuracy then goes to the standard error stream\n";

// The output file's name for the standard output.
const char standard_output[] = "-";

// What the command line asks for.
struct score_request {
	bool probability = false;
	bool quiet = false;
	int nr_thread = 0; // 0: on the calling thread alone
	std::string test_file;
	std::string model_file;
	std::string output_file;
};

// Reads the command line into request; exit_success when it is usable,
// else the exit status after the message.
int parse_command_line(const std::vector<std::string> &arguments, score_request &request)
{
	if (arguments.empty()) {
		fputs(usage_text, stderr);
		return exit_failure;
	}
	std::string message;
	const auto act = [&](const std::string &option, const char *value) {
		if (option[1] == 'q')
			request.quiet = true;
		else if (option[1] == 'b')
			request.probability = parse_int(value) != 0;
		else if (option[1] != 'n')
			message = unknown_option_message;
		else if (!parse_thread_count(value, request.nr_thread))
			message = thread_count_message;
		return message.empty();
	};
	size_t files = 0;
	if (!walk_options(arguments, "q", act, &files))
		return fail_with_hint(refused_options(arguments, files, message, "bn"), program);
	if (const std::string misplaced = misplaced_option(arguments, files); !misplaced.empty())
		return fail_with_hint(misplaced, program);
	if (arguments.size() - files != 3)
		return fail_with_hint("Error: give a test file, a model file and an output file\n",
		                      program);
	request.test_file = arguments[files];
	request.model_file = arguments[files + 1];
	request.output_file = arguments[files + 2];
	return exit_success;
}

// The predictions' stream: for "-" a stream of its own on the standard
// output, whose close reports what did not reach it and leaves the
// standard output open; else the output file, replaced whole or not at
// all.
replaced_file open_output(const std::string &name)
{
	if (name != standard_output)
		return replaced_file(name.c_str());
	fflush(stdout);
	const int fd = dup(STDOUT_FILENO);
	file_ptr stream(fd >= 0 ? fdopen(fd, "w") : nullptr);
	if (!stream && fd >= 0)
		close(fd);
	return replaced_file(std::move(stream));
}

// The message of an output file that was not written, after the failure.
std::string cannot_write(const std::string &output_file)
{
	return "cannot write output file " + output_file + ": " + strerror(errno);
}

void append_int(std::string &line, int value)
{
	char text[16];
	line.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The shortest text that reads back to the same double.
void append_real(std::string &line, double value)
{
	char text[32];
	line.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The line "labels l1 l2 ..." that heads the probability estimates.
std::string label_header(const model &model_)
{
	std::string line = "labels";
	for (int k = 0; k < model_.nr_class; k++) {
		line += ' ';
		append_int(line, model_.label[k]);
	}
	return line + '\n';
}

// How many instances were predicted, and how many got their own label.
struct tally {
	size_t total = 0;
	size_t correct = 0;
};

// Predicts the instances of one range into out: in blocks of instances on
// the pool when there is one, each block's lines written in its own text,
// and the texts written in order, so the output is the same for every
// thread count.
class range_predictor {
public:
	range_predictor(const model &model_, bool probability, thread_pool *pool, FILE *out)
		: model_(model_), probability_(probability), pool_(pool),
		  out_(out), shape_{get_nr_feature(&model_), model_.bias,
	                            get_nr_feature(&model_) + 1}
	{}

	void predict_range(const sparse_text &text)
	{
		rows_.clear();
		append_rows(text, shape_, rows_);
		const size_t l = rows_.rows();
		const int blocks =
			pool_ ? (int)std::min<size_t>(l, 16 * (size_t)pool_->threads()) : 1;
		std::vector<std::string> lines(blocks);
		std::vector<size_t> correct(blocks, 0);
		parallel_for(pool_, blocks, [&](int b) {
			correct[b] =
				predict_rows(text, l * b / blocks, l * (b + 1) / blocks, lines[b]);
		});
		for (int b = 0; b < blocks; b++) {
			fputs(lines[b].c_str(), out_);
			tally_.correct += correct[b];
		}
		tally_.total += text.l;
	}

	const tally &counts() const { return tally_; }

private:
	// Appends the lines of rows [first, last) to out; returns how many got
	// their own label.
	size_t predict_rows(const sparse_text &text, size_t first, size_t last,
	                    std::string &out) const
	{
		std::vector<double> estimates((size_t)model_.nr_class);
		size_t correct = 0;
		for (size_t r = first; r < last; r++) {
			const feature_node *x = &rows_.nodes[rows_.start[r]];
			const int label =
				probability_ ? predict_probability(&model_, x, estimates.data())
					     : predict(&model_, x);
			append_int(out, label);
			for (size_t k = 0; probability_ && k < estimates.size(); k++) {
				out += ' ';
				append_real(out, estimates[k]);
			}
			out += '\n';
			if (label == text.y[r])
				correct++;
		}
		return correct;
	}

	const model &model_;
	bool probability_;
	thread_pool *pool_;
	FILE *out_;
	row_shape shape_;
	row_block rows_;
	tally tally_;
};

int score(const score_request &request)
{
	model_file_fault fault;
	const model_ptr model_ = read_model_file(request.model_file.c_str(), fault);
	if (!model_) {
		fputs(fault.message.c_str(), stderr);
		return exit_failure;
	}
	if (request.probability && !check_probability_model(model_.get())) {
		fputs("probability output is only supported for logistic regression\n", stderr);
		return exit_failure;
	}
	// Predictions that are not all written leave the output file as it was.
	replaced_file out = open_output(request.output_file);
	if (!out.is_open())
		return fail(cannot_write(request.output_file));
	if (request.probability)
		fputs(label_header(*model_).c_str(), out.get());
	optional_pool pool(request.nr_thread);
	range_predictor predictor(*model_, request.probability, pool.get(), out.get());
	std::string message;
	if (!read_data_file(
		    request.test_file.c_str(), !request.quiet,
		    [&predictor](const sparse_text &text) { predictor.predict_range(text); },
		    message))
		return fail(message);
	if (!out.commit())
		return fail(cannot_write(request.output_file));
	const tally &counts = predictor.counts();
	if (!request.quiet)
		fprintf(request.output_file == standard_output ? stderr : stdout,
		        "Accuracy = %g%% (%zu/%zu)\n",
		        counts.total ? 100.0 * (double)counts.correct / (double)counts.total : 0.0,
		        counts.correct, counts.total);
	return exit_success;
}

int run(const std::vector<std::string> &arguments)
{
	if (asks_for_help(arguments)) {
		fputs(usage_text, stdout);
		return exit_success;
	}
	if (asks_for_version(arguments))
		return print_version(program);
	score_request request;
	if (const int status = parse_command_line(arguments, request))
		return status;
	return score(request);
}

} // namespace

int main(int argc, char **argv)
{
	end_on_interrupt_or_termination();
	return guarded([&] { return run(arguments_of(argc, argv)); });
}
