// Every allocation of a command-line tool's run, and every thread it
// starts, failed in turn (failure_injection.h), the tool's main called in
// this process: each run must exit with failure and one message on the
// standard error stream, or run as the undisturbed run does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "failure_injection.h"
#include "temp_file.h"

int linear_fit_main(int argc, char **argv);
int linear_score_main(int argc, char **argv);

using failure_injection::ending;
using failure_injection::fail_each;

namespace {

const char training_lines[] = "1 1:0.5 3:-2\n2 2:0.001 4:1\n3 1:1.5\n1 1:1 2:2 3:3 4:4\n"
			      "2 4:0.25\n3 1:-1 3:1\n1 2:0.5\n2 4:-4\n3 1:2 3:0.5\n"
			      "1 2:1 3:1\n2 3:2 4:1\n3 1:1 4:1\n";

// A run of a tool: its exit status and what it wrote to its two streams.
struct tool_run {
	int status;
	std::string output, errors;
};

// A call of a tool's main with the arguments (the program's name first),
// and the messages it may end with when it runs out of memory, beside
// "Error: out of memory".
struct tool_call {
	std::string name;
	int (*tool)(int, char **);
	std::vector<std::string> arguments;
	std::set<std::string> messages;
	const temp_file *written; // the file the tool writes
};

// While it lives, the file descriptor fd writes to file.
class redirection {
public:
	redirection(int fd, const temp_file &file) : fd_(fd), saved_(dup(fd))
	{
		fflush(nullptr);
		const int to = open(file.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(to, fd);
		close(to);
	}
	~redirection()
	{
		fflush(nullptr);
		dup2(saved_, fd_);
		close(saved_);
	}
	redirection(const redirection &) = delete;
	redirection &operator=(const redirection &) = delete;

private:
	int fd_, saved_;
};

// Only the tool is counted, not the work around it.
tool_run run_tool(const tool_call &c)
{
	std::vector<std::string> arguments;
	std::vector<char *> argv;
	std::optional<temp_file> output, errors;
	std::optional<redirection> to_output, to_errors;
	{
		const failure_injection::uncounted harness;
		arguments = c.arguments;
		for (std::string &argument : arguments)
			argv.push_back(argument.data());
		argv.push_back(nullptr);
		output.emplace();
		errors.emplace();
		to_output.emplace(STDOUT_FILENO, *output);
		to_errors.emplace(STDERR_FILENO, *errors);
	}
	const int status = c.tool((int)arguments.size(), argv.data());
	const failure_injection::uncounted harness;
	to_output.reset();
	to_errors.reset();
	return {status, output->read(), errors->read()};
}

void fail_each_allocation(const tool_call &c)
{
	SCOPED_TRACE(c.name);
	const tool_run reference = run_tool(c);
	ASSERT_EQ(reference.status, 0) << reference.errors;
	const std::string file = c.written->read();
	const long runs = fail_each([&] { return run_tool(c); },
	                            [&](const auto &run, ending how, bool failed) {
					    ASSERT_TRUE(run) << "the tool threw " << (int)how;
					    if (run->status == 0) {
						    EXPECT_EQ(run->output, reference.output);
						    EXPECT_EQ(run->errors, reference.errors);
						    EXPECT_EQ(c.written->read(), file);
						    return;
					    }
					    EXPECT_TRUE(failed);
					    EXPECT_EQ(run->status, 1);
					    EXPECT_TRUE(run->errors == "Error: out of memory\n" ||
		                                        c.messages.count(run->errors))
						    << run->errors;
				    });
	EXPECT_GT(runs, 0);
}

// What std::system_error says of a thread that cannot start (EAGAIN).
const char no_thread[] = "Error: Resource temporarily unavailable\n";

TEST(ToolAllocationFailure, FitAndScore)
{
	const temp_file data, model, scores;
	data.write(training_lines);
	const std::string read = "Error: not enough memory to read " + data.path + "\n";
	const tool_call calls[] = {
		{"linear-fit",
	         linear_fit_main,
	         {"linear-fit", "-s", "4", "-q", data.path, model.path},
	         {read},
	         &model},
		{"linear-fit -n 3",
	         linear_fit_main,
	         {"linear-fit", "-s", "0", "-q", "-n", "3", data.path, model.path},
	         {read, no_thread},
	         &model},
		{"linear-fit -v 3 -n 3",
	         linear_fit_main,
	         {"linear-fit", "-s", "2", "-v", "3", "-q", "-n", "3", data.path, model.path},
	         {read, no_thread},
	         &model},
		{"linear-score -b 1",
	         linear_score_main,
	         {"linear-score", "-b", "1", data.path, model.path, scores.path},
	         {read},
	         &scores},
	};
	for (const tool_call &c : calls)
		fail_each_allocation(c);
}

} // namespace
