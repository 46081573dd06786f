/*
 * Gives the command-line tools their common handling of arguments, messages and exit statuses. The
 * functions return text or a status and leave ending the program to their caller; only the signal
 * handler ends it itself.
 */
#include "command_line.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <system_error>

#include "files/replaced_file.h"
#include "option_walk.h"

std::vector<std::string> arguments_of(int argc, char **argv)
{
	// With argc 0 the range is empty instead of beginning past its end.
	return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

bool asks_for_help(const std::vector<std::string> &arguments)
{
	// Matches a whole argument at any place, even where it stands as another option's value.
	return std::find(arguments.begin(), arguments.end(), "--help") != arguments.end();
}

bool asks_for_version(const std::vector<std::string> &arguments)
{
	return std::find(arguments.begin(), arguments.end(), "--version") != arguments.end();
}

std::string version_line(const char *program)
{
	return std::string(program) + " " + LINEAR_VERSION_TEXT + "\n";
}

int print_version(const char *program)
{
	fputs(version_line(program).c_str(), stdout);
	return exit_success;
}

std::string refused_options(const std::vector<std::string> &arguments, size_t failed,
                            const std::string &message, std::string_view value_options)
{
	// An empty message means that the last option lacks its value; failed is not used then and
	// need not be a valid index.
	if (message.empty())
		return missing_value_message(arguments.back(), value_options);
	if (message == unknown_option_message)
		return unknown_option_named(arguments[failed]);
	return message;
}

std::string misplaced_option(const std::vector<std::string> &arguments, size_t files)
{
	// files must not exceed the number of arguments. For {"a", "b", "-c"} and files = 1, the
	// search passes "b" and names "-c"; a name such as "-1" counts as an option too.
	const auto option =
		std::find_if(arguments.begin() + files, arguments.end(),
	                     [](const std::string &a) { return a.size() > 1 && a[0] == '-'; });
	if (option == arguments.end())
		return "";
	return "Error: option " + *option +
	       " comes after the file names: give every option before them\n";
}

int fail(const std::string &what)
{
	fprintf(stderr, "Error: %s\n", what.c_str());
	return exit_failure;
}

int fail_with_hint(const std::string &message, const char *program)
{
	fprintf(stderr, "%sTry '%s --help' for the options.\n", message.c_str(), program);
	return exit_failure;
}

namespace {

// Only unlink(2) and _exit(2) here: both are safe in a signal handler,
// where the program may be in the midst of any write.
void end_on_signal(int signal_number)
{
	if (const char *temporary = temporary_being_written())
		unlink(temporary);
	// SIGINT (2) gives 130 and SIGTERM (15) gives 143. Output still buffered by stdio is not
	// flushed.
	_exit(128 + signal_number);
}

} // namespace

void end_on_interrupt_or_termination()
{
	// Comes before the handlers are installed, so that end_on_signal cannot run before the names
	// are being kept.
	keep_temporary_names();
	struct sigaction action {};
	action.sa_handler = end_on_signal;
	sigemptyset(&action.sa_mask);
	sigaction(SIGINT, &action, nullptr);
	sigaction(SIGTERM, &action, nullptr);
}

int guarded(const std::function<int()> &run)
{
	// Only these three kinds of exception become a message and a status; others pass through to
	// the caller.
	try {
		return run();
	} catch (const std::bad_alloc &) {
		return fail("out of memory");
	} catch (const std::length_error &) { // more elements than a container can hold
		return fail("out of memory");
	} catch (const std::system_error &e) {
		return fail(e.what());
	}
}
