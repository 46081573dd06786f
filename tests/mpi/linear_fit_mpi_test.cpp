// linear-fit-mpi under mpirun with 1 to 4 processes against linear-fit,
// which trains on the whole file in one process: the same model files,
// accuracies and search paths; and the ways a run with a failing process
// must end.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "failed_write.h"
#include "files/model_file.h"
#include "linear.h"
#include "model_ptr.h"
#include "model_shape.h"
#include "temp_file.h"

namespace {

// Lines "label index:value ..." of 4 classes over 40 features, in which
// the labels first appear in the order 3, 1, 7, 2 at the starts of the
// four quarters of the file, so that no process of 2 or 4 sees them all in
// that order, and feature 40 is set only near the end.
std::vector<std::string> fixture_lines()
{
	const int label_of_quarter[4] = {3, 1, 7, 2};
	std::mt19937 gen(7);
	std::uniform_real_distribution<double> unit(0, 1);
	std::vector<std::string> lines;
	for (int i = 0; i < 400; i++) {
		const int quarter = i / 100;
		const int label = label_of_quarter[gen() % (unsigned)(quarter + 1)];
		std::ostringstream line;
		line.precision(17);
		line << label;
		const int features = i > 390 ? 40 : 39;
		for (int j = 1; j <= features; j++) {
			double value = unit(gen) < 0.3 ? unit(gen) * 2 - 1 : 0;
			if (j == label)
				value += 1.5;
			if (value != 0)
				line << ' ' << j << ':' << value;
		}
		lines.push_back(line.str());
	}
	return lines;
}

std::string joined(const std::vector<std::string> &lines, size_t begin, size_t end)
{
	std::string text;
	for (size_t i = begin; i < end; i++)
		text += lines[i] + "\n";
	return text;
}

struct run_result {
	int status; // the exit status of mpirun
	std::string output, errors;
};

// The command of mpirun -np P linear-fit-mpi args, its standard streams
// going to the files output and errors.
std::string fit_command(int P, const std::string &args, const temp_file &output,
                        const temp_file &errors, const std::string &program = LINEAR_FIT_MPI)
{
	// Containers often forbid the cross-process memory copy of Open MPI's
	// shared-memory transport; plain copies work everywhere.
	return std::string(LINEAR_MPIEXEC) +
	       " --oversubscribe --allow-run-as-root"
	       " --mca btl_vader_single_copy_mechanism none -np " +
	       std::to_string(P) + " " + program + " " + args + " > " + output.path + " 2> " +
	       errors.path;
}

// mpirun -np P linear-fit-mpi args, with the standard error stream kept.
run_result run_fit(int P, const std::string &args)
{
	const temp_file output, errors;
	const int status = std::system(fit_command(P, args, output, errors).c_str());
	return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output.read(), errors.read()};
}

// Writes the model file that linear-fit, the library's trainer in one
// process, makes of the whole file with the same options.
void fit_in_one_process(const std::string &args, const temp_file &model_out)
{
	const std::string command =
		std::string(LINEAR_FIT_PROGRAM) + " " + args + " " + model_out.path + " 2>&1";
	EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

model_ptr read_model(const std::string &file)
{
	model_file_fault fault;
	model_ptr m = read_model_file(file.c_str(), fault);
	EXPECT_FALSE(fault) << fault.message;
	return m;
}

// The same classes, features and bias, and weights that differ from the
// expected ones by at most 1e-10 of the largest expected weight.
void expect_same_model(const model &expected, const model &got)
{
	ASSERT_EQ(got.nr_class, expected.nr_class);
	EXPECT_TRUE(std::equal(expected.label, expected.label + expected.nr_class, got.label));
	ASSERT_EQ(got.nr_feature, expected.nr_feature);
	EXPECT_EQ(got.bias, expected.bias);
	const size_t count = (size_t)weight_rows(&expected) * (size_t)weight_columns(&expected);
	double largest = 0, difference = 0;
	for (size_t j = 0; j < count; j++) {
		largest = std::max(largest, std::fabs(expected.w[j]));
		difference = std::max(difference, std::fabs(expected.w[j] - got.w[j]));
	}
	EXPECT_GT(largest, 0);
	EXPECT_LE(difference, 1e-10 * largest);
}

// The lines of text that begin with start.
int lines_beginning(const std::string &text, const std::string &start)
{
	int count = 0;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		if (line.rfind(start, 0) == 0)
			count++;
	return count;
}

const char options[] = "-c 0.5 -w7 2 -B 1 -q";

// 20000 lines of 10 non-zeros over 60 features and 3 classes, the first
// 50 of class 3 alone: 220000 non-zeros with the bias, which the parallel
// engine cuts into 3 blocks, so that the blocks fall on processes apart
// and the byte ranges of 2, 3 and 4 processes cut them.
std::vector<std::string> block_lines()
{
	std::mt19937 gen(11);
	std::uniform_real_distribution<double> unit(-1, 1);
	const int labels[3] = {3, 1, 7};
	std::vector<std::string> lines;
	for (int i = 0; i < 20000; i++) {
		const int label = i < 50 ? 3 : labels[gen() % 3];
		std::ostringstream line;
		line.precision(9);
		line << label;
		for (int j = 1 + (int)(gen() % 6); j <= 60; j += 6)
			line << ' ' << j << ':' << unit(gen) + (j % 3 == label % 3 ? 0.5 : 0);
		lines.push_back(line.str());
	}
	return lines;
}

// linear-fit's standard output with args, its model file to model_out.
std::string fit_output(const std::string &args, const temp_file &model_out)
{
	const temp_file output;
	const std::string command = std::string(LINEAR_FIT_PROGRAM) + " " + args + " " +
	                            model_out.path + " > " + output.path;
	EXPECT_EQ(std::system(command.c_str()), 0) << command;
	return output.read();
}

TEST(LinearFitMpi, ModelFilesAreTheSameBytesForEveryProcessAndThreadCount)
{
	// The small file is one block, which one process of several holds.
	const std::vector<std::string> small = fixture_lines(), blocks = block_lines();
	const std::string sets[2] = {joined(small, 0, small.size()),
	                             joined(blocks, 0, blocks.size())};
	const temp_file data, one_thread, eight_threads, model_out;
	for (const std::string &set : sets) {
		data.write(set);
		for (const int type : {0, 2}) {
			const std::string args = "-s " + std::to_string(type) + " -B 1 -q ";
			fit_output(args + "-n 1 " + data.path, one_thread);
			fit_output(args + "-n 8 " + data.path, eight_threads);
			ASSERT_FALSE(one_thread.read().empty());
			ASSERT_EQ(one_thread.read(), eight_threads.read());
			for (const int P : {1, 2, 3, 4}) {
				SCOPED_TRACE("type " + std::to_string(type) + ", " +
				             std::to_string(P) + " processes");
				const run_result run =
					run_fit(P, args + data.path + " " + model_out.path);
				ASSERT_EQ(run.status, 0) << run.errors;
				EXPECT_EQ(model_out.read(), one_thread.read());
			}
		}
	}
}

TEST(LinearFitMpi, UnevenAndEmptyPartFilesGiveTheFileOfTheirConcatenation)
{
	const std::vector<std::string> lines = block_lines();
	const size_t cuts[5] = {0, 12000, 12000, 12010, 20000};
	const temp_file whole, model_out, threads;
	whole.write(joined(lines, 0, lines.size()));
	std::vector<std::string> parts;
	for (int p = 0; p < 4; p++) {
		parts.push_back(whole.path + "-part-" + std::to_string(p) + ".txt");
		std::ofstream(parts.back()) << joined(lines, cuts[p], cuts[p + 1]);
	}
	const run_result run =
		run_fit(4, "-s 0 -q " + whole.path + "-part-%d.txt " + model_out.path);
	ASSERT_EQ(run.status, 0) << run.errors;
	fit_output("-s 0 -q -n 3 " + whole.path, threads);
	EXPECT_EQ(model_out.read(), threads.read());
	for (const std::string &part : parts)
		std::remove(part.c_str());
}

TEST(LinearFitMpi, CrossValidationAndTheSearchForCPrintWhatLinearFitPrints)
{
	const std::vector<std::string> lines = block_lines();
	const temp_file data, expected_model, model_out;
	data.write(joined(lines, 0, lines.size()));
	for (const int type : {0, 2}) {
		const std::string args = "-s " + std::to_string(type) + " -B 1 -q ";
		const std::string accuracy = fit_output(args + "-n 2 -v 4 " + data.path, model_out);
		ASSERT_EQ(accuracy.rfind("Cross Validation Accuracy = ", 0), 0u) << accuracy;
		const std::string path = fit_output(args + "-n 2 -C " + data.path, expected_model);
		EXPECT_GT(lines_beginning(path, "C = "), 2) << path;
		for (const int P : {1, 2, 3, 4}) {
			SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(P) +
			             " processes");
			const run_result folds =
				run_fit(P, args + "-v 4 " + data.path + " " + model_out.path);
			ASSERT_EQ(folds.status, 0) << folds.errors;
			EXPECT_EQ(folds.output, accuracy);
			if (P == 1 || P == 4)
				continue; // the search is the longest run: two counts tell
			const run_result search =
				run_fit(P, args + "-C " + data.path + " " + model_out.path);
			ASSERT_EQ(search.status, 0) << search.errors;
			EXPECT_EQ(search.output, path);
			EXPECT_EQ(model_out.read(), expected_model.read());
		}
	}
}

TEST(LinearFitMpi, ByteRangesGiveTheModelOfTheWholeFileTheSameInEveryRun)
{
	const temp_file data, first, second, one_process;
	data.write(joined(fixture_lines(), 0, 400));
	for (const int type : {0, 2}) {
		const std::string args =
			"-s " + std::to_string(type) + " " + options + " " + data.path + " ";
		fit_in_one_process(args, one_process);
		const model_ptr expected = read_model(one_process.path);
		for (const int P : {1, 2, 4}) {
			SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(P) +
			             " processes");
			for (const temp_file *model_out : {&first, &second}) {
				const run_result run = run_fit(P, args + model_out->path);
				ASSERT_EQ(run.status, 0) << run.errors;
			}
			EXPECT_EQ(first.read(), second.read());
			expect_same_model(*expected, *read_model(first.path));
			// One process adds its sums in the order of linear-fit.
			if (P == 1) {
				EXPECT_EQ(first.read(), one_process.read());
			}
		}
	}
}

TEST(LinearFitMpi, OnlyProcessZeroReportsProgress)
{
	// Every process takes the same steps; the first iteration of each of
	// the 4 classes is reported once, and -q reports nothing.
	const temp_file data, model_out;
	data.write(joined(fixture_lines(), 0, 400));
	const run_result loud = run_fit(4, "-s 0 " + data.path + " " + model_out.path);
	ASSERT_EQ(loud.status, 0) << loud.errors;
	EXPECT_EQ(lines_beginning(loud.output, "iter  1 "), 4) << loud.output;
	const run_result quiet = run_fit(4, "-q -s 0 " + data.path + " " + model_out.path);
	ASSERT_EQ(quiet.status, 0) << quiet.errors;
	EXPECT_EQ(quiet.output, "");
}

TEST(LinearFitMpi, PartFilesGiveTheModelOfTheirConcatenation)
{
	// Uneven parts, one of them empty: every process must still agree on
	// the labels, the feature count and the bias of the whole.
	const std::vector<std::string> lines = fixture_lines();
	const size_t cuts[5] = {0, 250, 250, 260, 400};
	const temp_file whole, model_out, one_process;
	whole.write(joined(lines, 0, 400));
	std::vector<std::string> parts;
	for (int p = 0; p < 4; p++) {
		parts.push_back(whole.path + "-part-" + std::to_string(p) + ".txt");
		std::ofstream(parts.back()) << joined(lines, cuts[p], cuts[p + 1]);
	}
	const run_result run = run_fit(4, std::string("-s 0 ") + options + " " + whole.path +
	                                          "-part-%d.txt " + model_out.path);
	ASSERT_EQ(run.status, 0) << run.errors;
	fit_in_one_process(std::string("-s 0 ") + options + " " + whole.path, one_process);
	expect_same_model(*read_model(one_process.path), *read_model(model_out.path));
	for (const std::string &part : parts)
		std::remove(part.c_str());
}

TEST(LinearFitMpi, AFailingProcessStopsEveryProcessWithOneMessage)
{
	std::vector<std::string> lines = fixture_lines();
	lines[350] = "2 4:1 3:1";
	const temp_file bad, model_out;
	bad.write(joined(lines, 0, 400));
	const std::string missing = bad.path + "-missing-%d.txt";
	struct refused_case {
		std::string args;
		std::string message;
	} cases[] = {
		{bad.path, bad.path + ":351: "},
		{missing, "cannot open " + bad.path + "-missing-"},
		{"-s 1 " + bad.path, "Error: linear-fit-mpi trains solver types 0 and 2 only\n"},
		{"-v 3 " + bad.path, bad.path + ":351: "},
		{"-C -s 1 " + bad.path, "Error: linear-fit-mpi trains solver types 0 and 2 only\n"},
		{"-n 2 " + bad.path, "Error: linear-fit-mpi runs one thread per process (no -n)\n"},
		{"-c 0 " + bad.path, "Error: C <= 0\n"},
		{bad.path + "%s%d",
	         "Error: the pattern " + bad.path +
	                 "%s%d of part files must hold exactly one %d and no other %\n"},
		{bad.path + " " + bad.path, "Error: give a training file and a model file\n"},
		{bad.path + " -q", "Error: option -q comes after the file names"},
	};
	for (const refused_case &c : cases) {
		SCOPED_TRACE(c.args);
		const run_result run = run_fit(4, c.args + " " + model_out.path);
		EXPECT_EQ(run.status, 1);
		EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
		EXPECT_EQ(run.errors.find("MPI_ABORT"), std::string::npos) << run.errors;
		EXPECT_EQ(lines_beginning(run.errors, "Error: "), 1) << run.errors;
		EXPECT_TRUE(model_out.read().empty());
	}
}

// A failed write of process 0 keeps the old model file and names the file
// and the reason.  Open MPI's own files (its shared memory among them)
// outgrow a file-size limit, so only the processes of linear-fit-mpi run
// under that one, talking over TCP; mpirun runs under the others.
TEST(LinearFitMpi, AFailedWriteKeepsTheOldFile)
{
	const std::string size_limited = "--mca btl self,tcp sh -c 'trap \"\" XFSZ; ulimit -f " +
	                                 std::to_string(file_size_limit / 512) +
	                                 "; exec \"$0\" \"$@\"' " + LINEAR_FIT_MPI;
	for (const write_failure &failure : write_failures) {
		SCOPED_TRACE(failure.what);
		const failing_write scene(failure);
		const std::string data = scene.folder() / "data.txt";
		// Feature 400: a model file longer than the limit.
		std::ofstream(data) << joined(fixture_lines(), 0, 400) << "3 400:0.5\n";
		const temp_file output, errors;
		const bool size_limit = failure.limit == write_limit::file_size;
		const std::string command =
			fit_command(2, "-s 0 -q " + data + " " + scene.target(), output, errors,
		                    size_limit ? size_limited : LINEAR_FIT_MPI);
		const auto fit = [&](const std::string &) {
			const int status = std::system(command.c_str());
			return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
		};
		EXPECT_EQ(size_limit ? fit("") : scene.in_child(fit), "1");
		EXPECT_EQ(errors.read().rfind("Error: " + scene.message("model file ") + "\n", 0),
		          0u)
			<< errors.read();
		scene.expect_kept({"data.txt"});
	}
}

// SIGTERM to mpirun while the processes train ends every one of them, and
// leaves the old model file and no temporary.  mpirun, which passes the
// signal on, exits with a status of its own.  A run that ended before the
// signal came is run again.
TEST(LinearFitMpi, ASignalToTheJobLeavesTheOldFile)
{
	const scratch_dir dir;
	std::string data;
	for (int k = 0; k < 50; k++)
		data += joined(fixture_lines(), 0, 400);
	std::ofstream(dir / "data.txt") << data;
	const temp_file output, errors;
	const std::string command =
		"exec " + fit_command(2, "-s 0 -e 1e-12 -c 1000 data.txt model", output, errors);
	bool signalled = false;
	for (int attempt = 0; attempt < 5 && !signalled; attempt++) {
		std::ofstream(dir / "model") << "the old model\n";
		const pid_t pid = fork();
		if (pid == 0) {
			if (chdir(dir.path.c_str()) == 0)
				execl("/bin/sh", "sh", "-c", command.c_str(), (char *)nullptr);
			_exit(127);
		}
		// The first step of the optimizer is reported: the processes train.
		while (output.read().find("iter  1 ") == std::string::npos &&
		       waitpid(pid, nullptr, WNOHANG) == 0) {
		}
		kill(pid, SIGTERM);
		int status = 0;
		waitpid(pid, &status, 0);
		signalled = file_text(dir / "model") == "the old model\n";
		EXPECT_TRUE(!signalled || !WIFEXITED(status) || WEXITSTATUS(status) != 0) << status;
		EXPECT_EQ(folder_names(dir.path), (std::set<std::string>{"data.txt", "model"}));
	}
	EXPECT_TRUE(signalled);
}

// --version and an unknown option, from process 0 alone.
TEST(LinearFitMpi, VersionAndUnknownOptionsOnce)
{
	const run_result version = run_fit(3, "--version");
	EXPECT_EQ(version.status, 0);
	EXPECT_EQ(version.output, std::string("linear-fit-mpi ") + LINEAR_VERSION_TEXT + "\n");
	const run_result unknown = run_fit(3, "-x 1 train.txt model");
	EXPECT_EQ(unknown.status, 1);
	EXPECT_EQ(unknown.errors.rfind(
			  "unknown option -x\nTry 'linear-fit-mpi --help' for the options.\n", 0),
	          0u)
		<< unknown.errors;
	EXPECT_EQ(lines_beginning(unknown.errors, "unknown option"), 1) << unknown.errors;
}

} // namespace
