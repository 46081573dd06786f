// The walk over an option string that every host shares: tokens, options
// named by their second character, flags without a value, integers read
// as the library's hosts have always read them, and thread counts.
#ifndef OPTION_WALK_H
#define OPTION_WALK_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The tokens of an option string: the runs of characters between spaces.
std::vector<std::string> split_tokens(const std::string &text);

// Walks the options at the start of tokens.  A token that begins with '-'
// names an option by its second character; unless that character is one
// of flags, the option takes the next token as its value.  act(option,
// value) handles each option (value null for a flag) and returns false,
// after any message, to stop the walk.  The walk ends at the first token
// that is not an option; when it gets there, it stores that token's index
// in *end (if end is given) and returns true.  False when an option lacks
// its value or act stopped, with the index of that option in *end.
using option_action = std::function<bool(const std::string &option, const char *value)>;
bool walk_options(const std::vector<std::string> &tokens, std::string_view flags,
                  const option_action &act, size_t *end = nullptr);

// The walk over the tokens of text.
bool walk_options(const std::string &text, std::string_view flags, const option_action &act);

// The message for a walk that failed without one, which happens only when
// its last token, an option, lacks its value: "unknown option" and the
// option unless it is one of value_options.
std::string missing_value_message(const std::string &last, std::string_view value_options);

// The message of an option that no host knows, as the modules have always
// printed it, and as the command lines print it: with the option.
extern const char unknown_option_message[];
std::string unknown_option_named(const std::string &option);

// The integer that text begins with, read as strtol reads it (0 when
// there is none), saturated into the int range.
int parse_int(const char *text);

// Reads the value of -n: a whole number of threads >= 1 that fills its
// token, read as strtol reads it (so a leading '+' or blank is taken);
// false for any other text, whose message is thread_count_message.
bool parse_thread_count(const char *text, int &threads);
extern const char thread_count_message[];

#endif
