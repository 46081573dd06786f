/*
 * Splits an option string at spaces and hands each leading option to a caller's function, which
 * can use the number readers here. Flags use up one token and other options two, until a token
 * lacks its leading '-'. The walk prints nothing itself; failures come back as false.
 */
#include "option_walk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

std::vector<std::string> split_tokens(const std::string &text)
{
	std::vector<std::string> tokens;
	size_t start = text.find_first_not_of(' ');
	while (start != std::string::npos) {
		const size_t end = text.find(' ', start);
		// At the last token end is npos: substr then takes the rest, and the search from npos
		// finds nothing, ending the loop.
		tokens.push_back(text.substr(start, end - start));
		start = text.find_first_not_of(' ', end);
	}
	return tokens;
}

bool walk_options(const std::vector<std::string> &tokens, std::string_view flags,
                  const option_action &act, size_t *end)
{
	size_t i = 0;
	while (i < tokens.size() && tokens[i][0] == '-') {
		const std::string &option = tokens[i];
		// The character after a lone "-" is the string's terminating null,
		// which names no flag.
		const bool flag = flags.find(option[1]) != std::string_view::npos;
		// The value is taken whatever it looks like: with q as the flag, "-B -1 -q" moves i from 0
		// to 2 to 3.
		if (flag ? !act(option, nullptr)
		         : i + 1 == tokens.size() || !act(option, tokens[i + 1].c_str())) {
			if (end)
				*end = i;
			return false;
		}
		i += flag ? 1 : 2;
	}
	if (end)
		*end = i;
	return true;
}

bool walk_options(const std::string &text, std::string_view flags, const option_action &act)
{
	return walk_options(split_tokens(text), flags, act);
}

std::string missing_value_message(const std::string &last, std::string_view value_options)
{
	if (value_options.find(last[1]) == std::string_view::npos)
		return unknown_option_named(last);
	return "Error: option " + last + " needs a value\n";
}

const char unknown_option_message[] = "unknown option\n";

std::string unknown_option_named(const std::string &option)
{
	return "unknown option " + option + "\n";
}

int parse_int(const char *text)
{
	// strtol itself saturates at the long range.
	const long value = strtol(text, nullptr, 10);
	return (int)std::clamp<long>(value, INT_MIN, INT_MAX);
}

const char thread_count_message[] = "Error: -n takes a number of threads >= 1\n";

bool parse_thread_count(const char *text, int &threads)
{
	char *end = nullptr;
	errno = 0;
	const long value = strtol(text, &end, 10);
	// "4x" and "2.5" leave end before the terminating null; a long wider than int needs the
	// INT_MAX test too.
	if (end == text || *end != '\0' || errno == ERANGE || value < 1 || value > INT_MAX)
		return false;
	threads = (int)value;
	return true;
}
