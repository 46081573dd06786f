// What the command-line tools share beside their options: the request for
// help, the exit statuses, the one message of a failure and the end on a
// signal.
#ifndef TOOLS_COMMAND_LINE_H
#define TOOLS_COMMAND_LINE_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr int exit_success = 0;
constexpr int exit_failure = 1;

// The arguments after the program's name.
std::vector<std::string> arguments_of(int argc, char **argv);

// Whether one of the arguments is "--help".
bool asks_for_help(const std::vector<std::string> &arguments);

// Whether one of the arguments is "--version".
bool asks_for_version(const std::vector<std::string> &arguments);

// The line that --version prints: the program's name and the project's
// version.
std::string version_line(const char *program);

// Prints the version line; returns exit_success.
int print_version(const char *program);

// The message of options that were refused at arguments[failed]: the
// message of the parse, the unknown option named, or when there is none,
// why the last argument lacks its value (value_options take one).
std::string refused_options(const std::vector<std::string> &arguments, size_t failed,
                            const std::string &message, std::string_view value_options);

// Why the arguments from the file names on (arguments[files] and after)
// cannot be read: an option among them, which would else be taken for a
// file; empty when there is none.  A lone "-" is a name.
std::string misplaced_option(const std::vector<std::string> &arguments, size_t files);

// Prints "Error: what" and a newline on the standard error stream and
// returns exit_failure.
int fail(const std::string &what);

// Prints message as it is (one line with its newline) and, below it, where
// the options are explained; returns exit_failure.
int fail_with_hint(const std::string &message, const char *program);

// Makes SIGINT and SIGTERM end the program with status 128 + the signal's
// number, after removing the temporary of the file being replaced, so that
// an interrupted program leaves the file as it was.
void end_on_interrupt_or_termination();

// The exit status of run, or after the message, exit_failure when memory
// runs out or a thread cannot start (the message of the host's error, as
// the extension modules print it).
int guarded(const std::function<int()> &run);

#endif
