#include "command_line.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <system_error>

std::vector<std::string> arguments_of(int argc, char **argv)
{
	return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

bool asks_for_help(const std::vector<std::string> &arguments)
{
	return std::find(arguments.begin(), arguments.end(), "--help") != arguments.end();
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

int guarded(const std::function<int()> &run)
{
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
