// The training options of an option string, for every program that
// trains (fitmex, linear-fit): their defaults, their parse, their
// messages and the lines of the usage text that describe them.  A host
// prints the messages in its own way.
#ifndef TRAINING_OPTIONS_H
#define TRAINING_OPTIONS_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/stop_flag.h"
#include "linear.h"
#include "option_walk.h"

struct training_options {
	int solver_type = L2R_L2LOSS_SVC_DUAL;
	double C = 1;
	bool C_given = false;      // -c was given, not the default
	std::optional<double> eps; // the solver type's default when not given
	std::vector<int> weight_label;
	std::vector<double> weight; // factor on C for the label at the same position
	double bias = -1;
	int nr_fold = 0;   // folds of cross-validation; 0: train a model
	int nr_thread = 0; // threads of the parallel engine; 0: not given, the serial engine
	bool quiet = false;

	// The library's parameters; the weight arrays stay with the options.
	parameter param();
};

// Every host's training draws from the library's own generator seeded
// with this, so that identical calls give identical results and a host's
// rand is left alone.
constexpr unsigned training_seed = 1;

// Trains with the engine that options choose: the parallel engine on
// nr_thread threads, or the serial one when no count was given.  A call
// given stop polls it (see stop_flag).
model *train_with_engine(const problem &prob, const parameter &param,
                         const training_options &options, stop_flag *stop = nullptr);

// Cross-validates in options.nr_fold folds with that engine, writing the
// out-of-fold label of every instance to target (size prob.l).
void cross_validate_with_engine(const problem &prob, const parameter &param,
                                const training_options &options, int *target,
                                stop_flag *stop = nullptr);

// The percentage of instances whose out-of-fold label is their own.
double accuracy_percent(const problem &prob, const int *target);

// The lines of the usage text that describe the options, from "-s type"
// to "-n threads", each ending in "\n".
extern const char training_options_usage[];

// The letters of the training options that take a value.
extern const char training_value_options[];

// Receives each message of a parse: one line ending in "\n".
using message_printer = std::function<void(const char *message)>;

// Options that one host takes beside these, each named by one of the
// letters of names and taking a value, or by one of flags and taking
// none, which act handles as the act of walk_options does.
struct host_options {
	std::string_view names;
	option_action act;
	std::string_view flags = {};
};

// Reads the options at the start of tokens into options, and those of
// extra, when given, through its act; up to the first token that is not
// an option, whose index goes to *end when end is given.  False, after
// printing any message, when the options are refused and the usage must
// follow.
bool parse_training_options(const std::vector<std::string> &tokens, training_options &options,
                            const message_printer &print, size_t *end = nullptr,
                            const host_options *extra = nullptr);

// The same for the tokens of an option string.
bool parse_training_options(const std::string &text, training_options &options,
                            const message_printer &print, const host_options *extra = nullptr);

#endif
