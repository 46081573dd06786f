// The command-line tools linear-fit and linear-score against the library
// called directly on the same files: the model file byte for byte, the
// progress text, every predicted label and probability estimate to the
// bit; each refused call with its message and exit status; files of more
// than one read range, and the progress line on a terminal; the search
// for C, the standard output as the output file, prediction on threads
// and the version.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "failed_write.h"
#include "files/model_file.h"
#include "files/sparse_text_owner.h"
#include "fixtures.h"
#include "linear.h"
#include "temp_file.h"

namespace {

const char fit_program[] = LINEAR_FIT_PROGRAM;
const char score_program[] = LINEAR_SCORE_PROGRAM;

struct run_result {
	int status; // the exit status; -1 when the program did not exit
	std::string out, err;
};

std::vector<char *> argv_of(const char *program, const std::vector<std::string> &args)
{
	std::vector<char *> argv{const_cast<char *>(program)};
	for (const std::string &a : args)
		argv.push_back(const_cast<char *>(a.c_str()));
	argv.push_back(nullptr);
	return argv;
}

int exit_status(pid_t pid)
{
	int status = 0;
	if (waitpid(pid, &status, 0) != pid)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts program with args in folder dir (the current one when empty),
// its standard streams going to out and err, after in_child (when given)
// has prepared the child process.
pid_t start(const char *program, const std::vector<std::string> &args, const std::string &dir,
            const temp_file &out, const temp_file &err, const std::function<bool()> &in_child = {})
{
	std::vector<char *> argv = argv_of(program, args);
	const pid_t pid = fork();
	if (pid == 0) {
		const int o = open(out.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		const int e = open(err.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
		    (!dir.empty() && chdir(dir.c_str()) != 0) || (in_child && !in_child()))
			_exit(127);
		execv(program, argv.data());
		_exit(127);
	}
	return pid;
}

// Runs program with args in folder dir (the current one when empty), its
// standard streams going to files.
run_result run(const char *program, const std::vector<std::string> &args,
               const std::string &dir = "", const std::function<bool()> &in_child = {})
{
	const temp_file out, err;
	const int status = exit_status(start(program, args, dir, out, err, in_child));
	return {status, out.read(), err.read()};
}

// Runs program with args on a terminal of its own and returns all that it
// wrote there (the terminal writes each "\n" as "\r\n").
std::string run_on_terminal(const char *program, const std::vector<std::string> &args)
{
	std::vector<char *> argv = argv_of(program, args);
	int terminal;
	const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
	if (pid == 0) {
		execv(program, argv.data());
		_exit(127);
	}
	EXPECT_GT(pid, 0);
	std::string text;
	char buffer[4096];
	for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
		text.append(buffer, (size_t)n);
	close(terminal);
	EXPECT_EQ(exit_status(pid), 0) << text;
	return text;
}

void write_text(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

// Writes the rows of p (no bias node in them) as a data file.
void write_data_file(const std::string &path, const owned_problem &p)
{
	std::vector<size_t> row_start{0};
	std::vector<int> index;
	std::vector<double> value;
	for (const auto &row : p.rows) {
		for (const feature_node &node : row)
			if (node.index != -1) {
				index.push_back(node.index);
				value.push_back(node.value);
			}
		row_start.push_back(index.size());
	}
	sparse_text text{p.rows.size(),    const_cast<int *>(p.y.data()),
	                 row_start.data(), index.data(),
	                 value.data(),     0};
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	ASSERT_EQ(write_sparse_text(path.c_str(), &text, message, sizeof message), 0) << message;
}

// The instances of a data file as the library's reader gives them.
struct file_instances : sparse_text_owner {
	explicit file_instances(const std::string &path)
	{
		char message[SPARSE_TEXT_MESSAGE_SIZE];
		EXPECT_EQ(read_sparse_text(path.c_str(), 0, INT64_MAX, -1, get(), message,
		                           sizeof message),
		          0)
			<< message;
	}

	// Instance i as a row for a model of nr_feature features: the larger
	// indices left out, the bias node after the rest.
	std::vector<feature_node> row(size_t i, int nr_feature, double bias) const
	{
		std::vector<feature_node> x;
		for (size_t e = text().row_start[i]; e < text().row_start[i + 1]; e++)
			if (text().index[e] <= nr_feature)
				x.push_back({text().index[e], text().value[e]});
		if (bias >= 0)
			x.push_back({nr_feature + 1, bias});
		x.push_back({-1, 0});
		return x;
	}

	// The training problem of the file with the given bias.
	owned_problem training_problem(double bias) const
	{
		std::vector<std::vector<double>> dense(text().l,
		                                       std::vector<double>(text().max_index, 0));
		for (size_t i = 0; i < text().l; i++)
			for (size_t e = text().row_start[i]; e < text().row_start[i + 1]; e++)
				dense[i][text().index[e] - 1] = text().value[e];
		return owned_problem(dense, std::vector<int>(text().y, text().y + text().l), bias);
	}
};

// The training parameters that a command line asks for, written out.
struct fit_case {
	std::vector<std::string> options;
	int solver_type;
	double C, eps, bias;
	int nr_thread; // 0: the serial engine
	std::vector<int> weight_label;
	std::vector<double> weight;

	parameter param()
	{
		return {solver_type,         eps,          C, (int)weight.size(),
		        weight_label.data(), weight.data()};
	}
};

std::vector<std::string> with(std::vector<std::string> options,
                              const std::vector<std::string> &more)
{
	options.insert(options.end(), more.begin(), more.end());
	return options;
}

// The model that the library trains on the problem, and its progress text.
struct direct_fit {
	model_ptr m;
	std::string progress;

	direct_fit(const problem &prob, fit_case c)
	{
		const parameter param = c.param();
		const print_capture capture;
		m.reset(c.nr_thread > 0 ? train_parallel(&prob, &param, 1, c.nr_thread)
		                        : train_seeded(&prob, &param, 1));
		progress = print_capture::text();
	}

	std::string file(const std::string &path) const
	{
		EXPECT_FALSE(write_model_file(path.c_str(), *m));
		return file_text(path);
	}
};

// The model of a file as the library reads it: its weights are those of
// the trained model to the 16 digits that the file keeps.
model_ptr loaded(const std::string &path)
{
	model_file_fault fault;
	model_ptr m = read_model_file(path.c_str(), fault);
	EXPECT_TRUE(m) << fault.message;
	return m;
}

std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

// What linear-score writes for the instances of a file: the label of each,
// or with probability the header and each label followed by its
// estimates, which must read back to the library's own bit for bit.
void expect_predictions(const std::string &output, const model &m, const file_instances &instances,
                        bool probability)
{
	const std::vector<std::string> lines = lines_of(output);
	const size_t first = probability ? 1 : 0;
	ASSERT_EQ(lines.size(), instances.text().l + first);
	if (probability) {
		std::string header = "labels";
		for (int k = 0; k < m.nr_class; k++)
			header += " " + std::to_string(m.label[k]);
		EXPECT_EQ(lines[0], header);
	}
	std::vector<double> estimates(m.nr_class);
	for (size_t i = 0; i < instances.text().l; i++) {
		const std::vector<feature_node> x = instances.row(i, m.nr_feature, m.bias);
		const int label = probability ? predict_probability(&m, x.data(), estimates.data())
		                              : predict(&m, x.data());
		std::istringstream line(lines[first + i]);
		int written;
		line >> written;
		ASSERT_EQ(written, label) << "instance " << i;
		for (int k = 0; probability && k < m.nr_class; k++) {
			std::string number;
			line >> number;
			EXPECT_EQ(strtod(number.c_str(), nullptr), estimates[k])
				<< "instance " << i << ", class " << k;
		}
		EXPECT_TRUE(line.eof() || (line >> std::ws).eof()) << lines[first + i];
	}
}

std::string accuracy_line(const model &m, const file_instances &instances)
{
	int correct = 0;
	for (size_t i = 0; i < instances.text().l; i++) {
		const std::vector<feature_node> x = instances.row(i, m.nr_feature, m.bias);
		correct += predict(&m, x.data()) == instances.text().y[i];
	}
	char line[100];
	snprintf(line, sizeof line, "Accuracy = %g%% (%d/%d)\n",
	         100.0 * correct / instances.text().l, correct, (int)instances.text().l);
	return line;
}

// A training file of three classes met in the order 3, 1, 2 and a test
// file with features that the training file never had.
struct data_files {
	scratch_dir dir;
	std::string train = dir / "train.txt";
	std::string test = dir / "test.txt";

	data_files()
	{
		write_data_file(train, owned_problem::random(90, 12, {3, 1, 2}, 7, 0.4));
		write_data_file(test, owned_problem::random(40, 15, {3, 1, 2}, 8, 0.4));
	}
};

TEST(Tools, FitThenScoreAsTheLibraryDoes)
{
	const data_files files;
	const file_instances training(files.train), testing(files.test);
	ASSERT_EQ(training.text().max_index, 12);
	const std::string model_path = files.dir / "model", output = files.dir / "out";
	fit_case cases[] = {
		{{"-s", "0", "-B", "1"}, L2R_LR, 1, 0.01, 1, 0, {}, {}},
		{{}, L2R_L2LOSS_SVC_DUAL, 1, 0.1, -1, 0, {}, {}},
		{{"-s", "2", "-c", "0.5", "-B", "0.5"}, L2R_L2LOSS_SVC, 0.5, 0.01, 0.5, 0, {}, {}},
		{{"-s", "3", "-w1", "2", "-w3", "0.5"},
	         L2R_L1LOSS_SVC_DUAL,
	         1,
	         0.1,
	         -1,
	         0,
	         {1, 3},
	         {2, 0.5}},
		{{"-s", "4", "-e", "0.01"}, MCSVM_CS, 1, 0.01, -1, 0, {}, {}},
		{{"-s", "5", "-B", "1"}, L1R_L2LOSS_SVC, 1, 0.01, 1, 0, {}, {}},
		{{"-s", "6", "-c", "4"}, L1R_LR, 4, 0.01, -1, 0, {}, {}},
		{{"-s", "0", "-n", "3"}, L2R_LR, 1, 0.01, -1, 3, {}, {}},
		{{"-n", "2", "-B", "1"}, L2R_L2LOSS_SVC_DUAL, 1, 0.1, 1, 2, {}, {}},
	};
	for (fit_case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.options));
		const owned_problem p = training.training_problem(c.bias);
		const direct_fit direct(p.prob, c);
		const std::string expected_file = direct.file(files.dir / "expected.model");

		run_result r = run(fit_program, with(c.options, {files.train, model_path}));
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.out, direct.progress);
		EXPECT_EQ(file_text(model_path), expected_file);
		r = run(fit_program, with(c.options, {"-q", files.train, model_path}));
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.out + r.err, "");
		EXPECT_EQ(file_text(model_path), expected_file);

		const model_ptr m = loaded(model_path);
		ASSERT_TRUE(m);
		r = run(score_program, {files.test, model_path, output});
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.out, accuracy_line(*m, testing));
		expect_predictions(file_text(output), *m, testing, false);
		if (check_probability_model(m.get())) {
			r = run(score_program, {"-q", "-b", "1", files.test, model_path, output});
			EXPECT_EQ(r.status, 0) << r.err;
			EXPECT_EQ(r.out + r.err, "");
			expect_predictions(file_text(output), *m, testing, true);
		}
	}
}

TEST(Tools, CrossValidationPrintsTheAccuracyAndWritesNoModel)
{
	const data_files files;
	const file_instances training(files.train);
	struct {
		fit_case fit;
		int nr_fold;
	} cases[] = {
		{{{"-v", "3"}, L2R_L2LOSS_SVC_DUAL, 1, 0.1, -1, 0, {}, {}}, 3},
		{{{"-v", "5", "-s", "0", "-n", "2", "-B", "1"}, L2R_LR, 1, 0.01, 1, 2, {}, {}}, 5},
		{{{"-s", "4", "-v", "2", "-q"}, MCSVM_CS, 1, 0.1, -1, 0, {}, {}}, 2},
	};
	const scratch_dir cwd;
	for (auto &[c, nr_fold] : cases) {
		SCOPED_TRACE(testing::PrintToString(c.options));
		const owned_problem p = training.training_problem(c.bias);
		const parameter param = c.param();
		std::vector<int> target(p.prob.l);
		const print_capture capture;
		if (c.nr_thread > 0)
			cross_validation_parallel(&p.prob, &param, nr_fold, 1, c.nr_thread,
			                          target.data());
		else
			cross_validation_seeded(&p.prob, &param, nr_fold, 1, target.data());
		int correct = 0;
		for (int i = 0; i < p.prob.l; i++)
			correct += target[i] == p.y[i];
		char accuracy[100];
		snprintf(accuracy, sizeof accuracy, "Cross Validation Accuracy = %g%%\n",
		         100.0 * correct / p.prob.l);
		const bool quiet = c.options.back() == "-q";

		const run_result r = run(fit_program, with(c.options, {files.train}), cwd.path);
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.out, (quiet ? "" : print_capture::text()) + accuracy);
		EXPECT_TRUE(std::filesystem::is_empty(cwd.path));
	}
}

TEST(Tools, ModelFileDefaultsToTheTrainingFilesBaseName)
{
	const data_files files;
	const scratch_dir cwd;
	const run_result r = run(fit_program, {"-q", files.train}, cwd.path);
	EXPECT_EQ(r.status, 0) << r.err;
	const file_instances training(files.train);
	const owned_problem p = training.training_problem(-1);
	const direct_fit direct(p.prob, {{}, L2R_L2LOSS_SVC_DUAL, 1, 0.1, -1, 0, {}, {}});
	EXPECT_EQ(file_text(cwd / "train.txt.model"), direct.file(files.dir / "expected.model"));
}

std::string replaced(std::string text, const std::string &dir)
{
	for (size_t at; (at = text.find('@')) != std::string::npos;)
		text.replace(at, 1, dir);
	return text;
}

// Every refused call: its message on the standard error stream, nothing
// on the standard output, exit status 1 and no output file left.  "@"
// stands for the folder of the files.
TEST(Tools, RefusedCallsGiveOneMessageAndStatusOne)
{
	const data_files files;
	const std::string &d = files.dir.path;
	write_text(d + "/colon", "1 1:1\n2 1:1 3\n");
	write_text(d + "/order", "1 1:1\n\n1 2:1 1:1\n");
	write_text(d + "/label", "1 1:1 # fine\nx 1:1\n");
	write_text(d + "/value", "1 1:abc\n");
	write_text(d + "/bad.model", "solver_type L2R_LR\nnr_class x\n");
	write_text(d + "/one", "1 1:1\n1 2:1\n");
	ASSERT_EQ(run(fit_program, {"-q", files.train, d + "/svm.model"}).status, 0);
	const std::string fit_hint = "Try 'linear-fit --help' for the options.\n";
	const std::string score_hint = "Try 'linear-score --help' for the options.\n";
	const struct {
		const char *program;
		std::vector<std::string> args;
		std::string message;
	} cases[] = {
		{fit_program, {"-x", "1", "@/train.txt"}, "unknown option -x\n" + fit_hint},
		{fit_program, {"-q", "-x"}, "unknown option -x\n" + fit_hint},
		{fit_program, {"-c"}, "Error: option -c needs a value\n" + fit_hint},
		{fit_program, {"-b", "1", "@/train.txt"}, "unknown option -b\n" + fit_hint},
		{fit_program, {"-q", "-", "1", "@/train.txt"}, "unknown option -\n" + fit_hint},
		{fit_program,
	         {"-q", "@/train.txt", "-s", "2"},
	         "Error: option -s comes after the file names: give every option before them\n" +
	                 fit_hint},
		{fit_program,
	         {"@/train.txt", "@/m", "-q"},
	         "Error: option -q comes after the file names: give every option before them\n" +
	                 fit_hint},
		{fit_program,
	         {"-C", "-q", "@/one"},
	         "Error: the search for C needs instances of at least two classes\n"},
		{fit_program,
	         {"-v", "1", "@/train.txt"},
	         "n-fold cross validation: n must >= 2\n" + fit_hint},
		{fit_program,
	         {"-n", "0", "@/train.txt"},
	         "Error: -n takes a number of threads >= 1\n" + fit_hint},
		{fit_program,
	         {"-q"},
	         "Error: give a training file and at most one model file\n" + fit_hint},
		{fit_program,
	         {"@/train.txt", "@/m", "@/m2"},
	         "Error: give a training file and at most one model file\n" + fit_hint},
		{fit_program, {"-s", "9", "@/train.txt"}, "Error: unknown solver type\n"},
		{fit_program, {"-c", "0", "@/train.txt"}, "Error: C <= 0\n"},
		{fit_program, {"@/none"}, "Error: cannot open @/none: No such file or directory\n"},
		{fit_program, {"@/colon"}, "Error: @/colon:2: missing colon in \"3\"\n"},
		{fit_program, {"@/order"}, "Error: @/order:3: indices not ascending: 1 after 2\n"},
		{fit_program, {"@/label"}, "Error: @/label:2: label \"x\" is not an integer\n"},
		{fit_program,
	         {"@/value", "@/m"},
	         "Error: @/value:1: value \"abc\" does not parse\n"},
		{fit_program,
	         {"-q", "@/train.txt", "@/no/m"},
	         "Error: cannot write model file @/no/m: No such file or directory\n"},
		{score_program,
	         {"-x", "1", "@/test.txt", "@/svm.model", "@/out"},
	         "unknown option -x\n" + score_hint},
		{score_program,
	         {"-n", "0", "@/test.txt", "@/svm.model", "@/out"},
	         "Error: -n takes a number of threads >= 1\n" + score_hint},
		{score_program, {"-q", "-n"}, "Error: option -n needs a value\n" + score_hint},
		{score_program,
	         {"@/test.txt", "@/svm.model", "@/out", "-q"},
	         "Error: option -q comes after the file names: give every option before them\n" +
	                 score_hint},
		{score_program, {"-b"}, "Error: option -b needs a value\n" + score_hint},
		{score_program,
	         {"@/test.txt", "@/svm.model"},
	         "Error: give a test file, a model file and an output file\n" + score_hint},
		{score_program,
	         {"@/test.txt", "@/none", "@/out"},
	         "Error: can't open model file @/none\n"},
		{score_program,
	         {"@/test.txt", "@/bad.model", "@/out"},
	         "Error: model file @/bad.model: nr_class is not a 32-bit integer >= 0\n"},
		{score_program,
	         {"-b", "1", "@/test.txt", "@/svm.model", "@/out"},
	         "probability output is only supported for logistic regression\n"},
		{score_program,
	         {"@/none", "@/svm.model", "@/out"},
	         "Error: cannot open @/none: No such file or directory\n"},
		{score_program,
	         {"-q", "@/label", "@/svm.model", "@/out"},
	         "Error: @/label:2: label \"x\" is not an integer\n"},
		{score_program,
	         {"@/test.txt", "@/svm.model", "@/no/out"},
	         "Error: cannot write output file @/no/out: No such file or directory\n"},
	};
	for (const auto &c : cases) {
		std::vector<std::string> args;
		for (const std::string &a : c.args)
			args.push_back(replaced(a, d));
		SCOPED_TRACE(testing::PrintToString(args));
		const run_result r = run(c.program, args, d);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.err, replaced(c.message, d));
		EXPECT_EQ(r.out, "");
		EXPECT_FALSE(std::filesystem::exists(d + "/out"));
		EXPECT_FALSE(std::filesystem::exists(d + "/m"));
	}
}

TEST(Tools, HelpOnStandardOutputAndUsageWithoutArguments)
{
	for (const char *program : {fit_program, score_program}) {
		const run_result help = run(program, {"--help"});
		EXPECT_EQ(help.status, 0);
		EXPECT_EQ(help.err, "");
		EXPECT_EQ(help.out.rfind("Usage: ", 0), 0u) << help.out;
		const run_result bare = run(program, {});
		EXPECT_EQ(bare.status, 1);
		EXPECT_EQ(bare.out, "");
		EXPECT_EQ(bare.err, help.out);
	}
	EXPECT_NE(run(fit_program, {"--help"}).out.find("-n threads : "), std::string::npos);
}

TEST(Tools, VersionOnStandardOutput)
{
	for (const auto &[program, name] :
	     {std::pair{fit_program, "linear-fit"}, std::pair{score_program, "linear-score"}}) {
		const run_result r = run(program, {"-q", "--version"});
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.out, std::string(name) + " " + LINEAR_VERSION_TEXT + "\n");
	}
}

// -C prints the path of the library's search, as fitmex -C does, and
// writes the model trained at the best C; -v sets its folds.
TEST(Tools, SearchForCPrintsThePathAndWritesTheModelAtTheBestC)
{
	const data_files files;
	const file_instances training(files.train);
	const owned_problem p = training.training_problem(1);
	const std::string model_path = files.dir / "model";
	const struct {
		std::vector<std::string> options;
		int solver_type, nr_fold, nr_thread;
		double start_C, eps;
	} cases[] = {
		{{"-s", "2", "-B", "1", "-C"}, L2R_L2LOSS_SVC, 5, 0, 0, 0.01},
		{{"-C", "-s", "0", "-B", "1", "-v", "3", "-c", "0.25", "-n", "2"},
	         L2R_LR,
	         3,
	         2,
	         0.25,
	         0.01},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.options));
		fit_case fit{c.options, c.solver_type, 1, c.eps, 1, c.nr_thread, {}, {}};
		const parameter param = fit.param();
		double best_C, best_accuracy, *path = nullptr;
		model *best = nullptr;
		const print_capture capture;
		const int steps =
			cost_search_model(&p.prob, &param, c.nr_fold, c.start_C, 1, c.nr_thread,
		                          &best_C, &best_accuracy, &path, &best);
		const model_ptr best_owner(best);
		std::string expected;
		char line[200];
		for (int s = 0; s < steps; s++) {
			snprintf(line, sizeof line, "C = %g Cross Validation Accuracy = %g%%\n",
			         path[3 * s], path[3 * s + 1]);
			expected += line;
		}
		free(path);
		snprintf(line, sizeof line, "Best C = %g Cross Validation Accuracy = %g%%\n",
		         best_C, best_accuracy);
		expected += line;
		ASSERT_GE(steps, 3);

		const run_result r =
			run(fit_program, with(c.options, {"-q", files.train, model_path}));
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.err, "");
		EXPECT_EQ(r.out, expected);
		fit.C = best_C;
		const direct_fit direct(p.prob, fit);
		EXPECT_EQ(file_text(model_path), direct.file(files.dir / "expected.model"));
	}
}

// "-" writes the predictions to the standard output, the accuracy then to
// the standard error stream; with -n the output is the same for every
// thread count.
TEST(Tools, ScoreToTheStandardOutputAndOnThreads)
{
	const data_files files;
	const std::string model_path = files.dir / "model", output = files.dir / "out";
	ASSERT_EQ(run(fit_program, {"-q", "-s", "0", "-B", "1", files.train, model_path}).status,
	          0);
	for (const std::vector<std::string> &options :
	     {std::vector<std::string>{}, std::vector<std::string>{"-b", "1"}}) {
		SCOPED_TRACE(testing::PrintToString(options));
		const run_result to_file =
			run(score_program, with(options, {files.test, model_path, output}));
		ASSERT_EQ(to_file.status, 0) << to_file.err;
		const std::string predictions = file_text(output);
		ASSERT_FALSE(predictions.empty());
		const run_result to_standard_output =
			run(score_program, with(options, {files.test, model_path, "-"}));
		EXPECT_EQ(to_standard_output.status, 0);
		EXPECT_EQ(to_standard_output.out, predictions);
		EXPECT_EQ(to_standard_output.err, to_file.out);
		EXPECT_FALSE(std::filesystem::exists("-"));
		for (const char *threads : {"1", "3", "64"}) {
			const run_result r =
				run(score_program,
			            with(options, {"-n", threads, files.test, model_path, output}));
			EXPECT_EQ(r.status, 0) << r.err;
			EXPECT_EQ(r.out, to_file.out);
			EXPECT_EQ(file_text(output), predictions) << threads;
		}
	}
}

// Writing to a device that is full fails at the end; the device stays.
TEST(Tools, AFailedWriteOfTheOutputIsAnError)
{
	if (access("/dev/full", W_OK) != 0)
		GTEST_SKIP() << "no /dev/full";
	const data_files files;
	const std::string model_path = files.dir / "model";
	ASSERT_EQ(run(fit_program, {"-q", files.train, model_path}).status, 0);
	const run_result r = run(score_program, {files.test, model_path, "/dev/full"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "Error: cannot write output file /dev/full: No space left on device\n");
	EXPECT_EQ(r.out, "");
	EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

// A failed write of the model or of the predictions leaves the old file
// and no temporary, and names the file and the reason.
TEST(Tools, AFailedWriteKeepsTheOldFile)
{
	const struct {
		const char *program;
		std::vector<std::string> args; // the target follows
		const char *what;
	} cases[] = {
		{fit_program, {"-q", "train.txt"}, "model file "},
		{score_program, {"-q", "test.txt", "model"}, "output file "},
	};
	for (const write_failure &failure : write_failures)
		for (const auto &c : cases) {
			SCOPED_TRACE(std::string(failure.what) + ", " + c.what);
			const failing_write scene(failure);
			const scratch_dir &dir = scene.folder();
			write_data_file(dir / "train.txt",
			                owned_problem::random(300, 100, {3, 1, 2}, 7, 0.4));
			write_data_file(dir / "test.txt",
			                owned_problem::random(3000, 10, {3, 1, 2}, 8, 0.2));
			ASSERT_EQ(run(fit_program, {"-q", "train.txt", "model"}, dir.path).status,
			          0);
			ASSERT_GT(file_text(dir / "model").size(), file_size_limit);
			const std::string model_text = file_text(dir / "model");
			const run_result r = run(c.program, with(c.args, {scene.target()}),
			                         dir.path, [&] { return scene.impose(); });
			EXPECT_EQ(r.status, 1);
			EXPECT_EQ(r.err, "Error: " + scene.message(c.what) + "\n");
			EXPECT_EQ(r.out, "");
			EXPECT_EQ(file_text(dir / "model"), model_text);
			scene.expect_kept({"train.txt", "test.txt", "model"});
		}
}

// Whether a name other than those of names is in folder.
bool has_other_name(const std::string &folder, const std::set<std::string> &names)
{
	for (const auto &entry : std::filesystem::directory_iterator(folder))
		if (!names.count(entry.path().filename().string()))
			return true;
	return false;
}

// Waits until the running child pid has made a temporary in folder, which
// holds names, and signals it then; false when the child made none or
// renamed it before it could be stopped (SIGSTOP), so that the signal
// comes while the temporary is there.
bool signal_while_writing(pid_t pid, const std::string &folder, const std::set<std::string> &names,
                          int signal_number)
{
	while (!has_other_name(folder, names))
		if (waitpid(pid, nullptr, WNOHANG) == pid)
			return false;
	kill(pid, SIGSTOP);
	const bool writing = has_other_name(folder, names);
	kill(pid, writing ? signal_number : SIGCONT);
	kill(pid, SIGCONT);
	return writing;
}

// Opens the FIFO for writing once the running child pid has opened it for
// reading, and signals the child, which then waits for its input; false
// when the child ended first.
bool signal_while_reading(pid_t pid, const std::string &fifo, int signal_number)
{
	int fd;
	while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
		if (waitpid(pid, nullptr, WNOHANG) == pid)
			return false;
	kill(pid, signal_number);
	close(fd);
	return true;
}

// SIGINT and SIGTERM end a tool with status 128 + the signal, while it
// reads (its input a FIFO, which linear-score reads with its output's
// temporary open) or while it writes, and leave the old file and no
// temporary.  A tool that renamed its temporary before it could be
// stopped is run again.
TEST(Tools, ASignalEndsAToolAndLeavesTheOldFile)
{
	const scratch_dir dir;
	// One feature numbered a million: a model file long enough to be
	// caught while it is written.
	write_text(dir / "wide.txt", "1 1:1\n-1 2:1\n1 1000000:0.5\n");
	ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
	write_text(dir / "model", "the old model\n");
	write_text(dir / "out", "the old predictions\n");
	const std::set<std::string> names{"wide.txt", "fifo", "model", "out"};
	const struct {
		const char *program;
		std::vector<std::string> args;
		int signal_number;
		bool writing; // else while it reads the FIFO
	} cases[] = {
		{fit_program, {"-q", "-s", "1", "wide.txt", "model"}, SIGINT, true},
		{fit_program, {"-q", "-s", "1", "wide.txt", "model"}, SIGTERM, true},
		{fit_program, {"-q", "fifo", "model"}, SIGTERM, false},
		{score_program, {"-q", "fifo", "model", "out"}, SIGINT, false},
		{score_program, {"-q", "fifo", "model", "out"}, SIGTERM, false},
	};
	write_text(dir / "model", "");
	ASSERT_EQ(run(fit_program, {"-q", "wide.txt", "model"}, dir.path).status, 0);
	const std::string model_text = file_text(dir / "model");
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.args) + " " + strsignal(c.signal_number));
		const temp_file out, err;
		int status = -1;
		for (int attempt = 0; attempt < 20 && status < 0; attempt++) {
			const pid_t pid = start(c.program, c.args, dir.path, out, err);
			if (c.writing ? signal_while_writing(pid, dir.path, names, c.signal_number)
			              : signal_while_reading(pid, dir / "fifo", c.signal_number))
				status = exit_status(pid);
			else
				exit_status(pid);
		}
		EXPECT_EQ(status, 128 + c.signal_number) << err.read();
		EXPECT_EQ(file_text(dir / "model"), model_text);
		EXPECT_EQ(file_text(dir / "out"), "the old predictions\n");
		EXPECT_EQ(folder_names(dir.path), names);
	}
}

// A file of more than one read range (16 MB): every line predicted once,
// in order; the bias nodes of every range numbered after the last
// feature; a malformed line in a later range named by its line in the
// whole file; the progress line only on a terminal and not with -q.
TEST(Tools, FilesOfSeveralRanges)
{
	const scratch_dir dir;
	const std::string big = dir / "big.txt", model_path = dir / "model";
	std::string text;
	const int lines = 280000; // about 19 MB
	for (int i = 0; i < lines; i++) {
		const int label = 1 + i % 3;
		text += std::to_string(label);
		for (int j = 1; j <= 6; j++)
			text += " " + std::to_string(j) + ":" +
			        std::to_string((i * j) % 101 * 0.01 + (j == label));
		text += "\n";
	}
	ASSERT_GT(text.size(), (size_t)17 << 20);
	write_text(big, text);
	const file_instances instances(big);
	ASSERT_EQ(instances.text().l, (size_t)lines);

	run_result r = run(fit_program, {"-q", "-s", "2", "-B", "1", big, model_path});
	ASSERT_EQ(r.status, 0) << r.err;
	const owned_problem p = instances.training_problem(1);
	const direct_fit direct(p.prob, {{}, L2R_L2LOSS_SVC, 1, 0.01, 1, 0, {}, {}});
	EXPECT_EQ(file_text(model_path), direct.file(dir / "expected.model"));

	r = run(score_program, {big, model_path, dir / "out"});
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "");
	const model_ptr m = loaded(model_path);
	ASSERT_TRUE(m);
	EXPECT_EQ(r.out, accuracy_line(*m, instances));
	expect_predictions(file_text(dir / "out"), *m, instances, false);

	const std::string shown = run_on_terminal(score_program, {big, model_path, dir / "out"});
	EXPECT_NE(shown.find("\rreading " + big + ": 100%\r\n"), std::string::npos) << shown;
	EXPECT_EQ(run_on_terminal(score_program, {"-q", big, model_path, dir / "out"}), "");

	const std::string predicted = file_text(dir / "out");
	write_text(big, text + "1 1:0.5 2\n");
	r = run(score_program, {big, model_path, dir / "out"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err,
	          "Error: " + big + ":" + std::to_string(lines + 1) + ": missing colon in \"2\"\n");
	EXPECT_EQ(file_text(dir / "out"), predicted);
}

} // namespace
