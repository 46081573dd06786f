/*
 * Turns option tokens into a training_options and runs training or cross-validation from it.
 * Parsing goes through walk_options, whose callback stores each value at once, so a failed parse
 * leaves the earlier options set. The caller then takes the solver's parameter from param() and
 * passes it, with the same options, to one of the two engine functions, which read the thread
 * count and fold count from there.
 */
#include "training_options.h"

#include <cstdlib>

#include "option_walk.h"
#include "solver_defaults.h"
#include "training/cross_validation.h"
#include "training/train_driver.h"

namespace {

// Acts on one option other than -q and its value; false, after any
// message, when the parse must fail.
bool apply_option(training_options &options, const std::string &option, const char *value,
                  const message_printer &print)
{
	switch (option[1]) {
	case 's':
		options.solver_type = parse_int(value);
		return true;
	case 'c':
		options.C = strtod(value, nullptr);
		options.C_given = true;
		return true;
	case 'e':
		options.eps = strtod(value, nullptr);
		return true;
	case 'B':
		options.bias = strtod(value, nullptr);
		return true;
	case 'w':
		// The label is part of the option and the weight is its value: "-w2 0.5" appends label 2
		// and weight 0.5. Repeats accumulate, where other options keep the last value, and both
		// vectors must grow together because param() counts only the weights.
		options.weight_label.push_back(parse_int(option.c_str() + 2));
		options.weight.push_back(strtod(value, nullptr));
		return true;
	case 'v':
		options.nr_fold = parse_int(value);
		if (options.nr_fold < 2) {
			print("n-fold cross validation: n must >= 2\n");
			return false;
		}
		return true;
	case 'n':
		if (!parse_thread_count(value, options.nr_thread)) {
			print(thread_count_message);
			return false;
		}
		return true;
	default:
		print(unknown_option_message);
		return false;
	}
}

} // namespace

// Must list the letters that apply_option handles, so that missing_value_message can tell a final
// "-c" without a value from an unknown option.
const char training_value_options[] = "sceBwvn";

parameter training_options::param()
{
	const int nr_weight = (int)weight.size();
	// The default waits until here because it depends on the solver, and -s may come after other
	// options.
	const double tolerance = eps ? *eps : default_tolerance(solver_type);
	// The result points into this object's vectors, so the options must outlive it and gain no
	// weights while it is in use.
	return {solver_type, tolerance, C, nr_weight, weight_label.data(), weight.data()};
}

model *train_with_engine(const problem &prob, const parameter &param,
                         const training_options &options, stop_flag *stop)
{
	engine_choice engines(training_seed, options.nr_thread, stop);
	return train_on(&prob, &param, engines);
}

void cross_validate_with_engine(const problem &prob, const parameter &param,
                                const training_options &options, int *target, stop_flag *stop)
{
	engine_choice engines(training_seed, options.nr_thread, stop);
	cross_validation_on(&prob, &param, options.nr_fold, engines, target);
}

double accuracy_percent(const problem &prob, const int *target)
{
	int correct = 0;
	for (int i = 0; i < prob.l; i++)
		if (target[i] == prob.y[i])
			correct++;
	// Starting from 100.0 keeps the division in floating point: 3 matches out of 4 give 75.
	return 100.0 * correct / prob.l;
}

const char training_options_usage[] =
	"-s type : set type of solver (default 1)\n"
	"\t0 -- L2-regularized logistic regression\n"
	"\t1 -- L2-regularized L2-loss support vector classification (dual)\n"
	"\t2 -- L2-regularized L2-loss support vector classification (primal)\n"
	"\t3 -- L2-regularized L1-loss support vector classification (dual)\n"
	"\t4 -- multi-class support vector classification by Crammer and Singer\n"
	"\t5 -- L1-regularized L2-loss support vector classification\n"
	"\t6 -- L1-regularized logistic regression\n"
	"-c cost : set the parameter C (default 1)\n"
	"-e epsilon : set tolerance of termination criterion\n"
	"\t-s 0 and 2\n"
	"\t\t|f'(w)|_2 <= eps*min(pos,neg)/l*|f'(w0)|_2,\n"
	"\t\twhere f is the primal function, (default 0.01)\n"
	"\t-s 1, 3, and 4\n"
	"\t\tDual maximal violation <= eps; similar to quelmar (default 0.1)\n"
	"\t-s 5 and 6\n"
	"\t\t|f'(w)|_inf <= eps*min(pos,neg)/l*|f'(w0)|_inf,\n"
	"\t\twhere f is the primal function (default 0.01)\n"
	"-B bias : if bias >= 0, instance x becomes [x; bias]; if < 0, no bias term added (default -1)\n"
	"-wi weight: weights adjust the parameter C of different classes (see README for details)\n"
	"-v n: n-fold cross validation mode\n"
	"-q : quiet mode (no outputs)\n"
	"-n threads : train with the parallel engine on this many threads; its results are the same for every thread count (default: the serial engine)\n";

bool parse_training_options(const std::vector<std::string> &tokens, training_options &options,
                            const message_printer &print, size_t *end, const host_options *extra)
{
	const auto act = [&](const std::string &option, const char *value) {
		if (option[1] == 'q') {
			options.quiet = true;
			return true;
		}
		// The host's letters are tried before the common ones, so a host can take over any letter
		// but q.
		if (extra && (extra->names.find(option[1]) != std::string_view::npos ||
		              extra->flags.find(option[1]) != std::string_view::npos))
			return extra->act(option, value);
		return apply_option(options, option, value, print);
	};
	// Only letters listed here are walked without a value; those in extra->names still take the
	// next token. An option that ends the tokens without its value fails before act runs, so
	// nothing is printed and the caller has to report it from *end.
	const std::string flags = "q" + std::string(extra ? extra->flags : "");
	return walk_options(tokens, flags, act, end);
}

bool parse_training_options(const std::string &text, training_options &options,
                            const message_printer &print, const host_options *extra)
{
	return parse_training_options(split_tokens(text), options, print, nullptr, extra);
}
