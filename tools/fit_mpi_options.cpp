/*
 * Turns the argument list into fit_mpi_options, or into a message that the caller prints.
 * parse_fit_mpi_options makes its checks in a fixed order and returns at the first that fails;
 * refusal comes last because it judges the finished options. part_file_name depends on the pattern
 * rule that refusal enforces, so a name must have passed the parse before it is expanded.
 */
#include "fit_mpi_options.h"

#include "command_line.h"

const char fit_mpi_usage[] =
	"Usage: mpirun -np P linear-fit-mpi [options] training_file model_file\n"
	"Trains on the instances of training_file (lines \"label index:value ...\") across\n"
	"the P processes of an MPI job, each reading its own part, and writes the model\n"
	"file from process 0: the file that linear-fit -n N writes, for every P and N.\n"
	"training_file is either one file, which the processes read in P byte ranges cut\n"
	"at line boundaries, or a pattern such as part-%d.txt (one %d and no other %),\n"
	"of which process r reads the file with r for %d.  With -v or -C, model_file is\n"
	"the model trained at the best C (-C) or is not written (-v alone).\n"
	"options:\n"
	"-s type : set type of solver (default 2)\n"
	"\t0 -- L2-regularized logistic regression\n"
	"\t2 -- L2-regularized L2-loss support vector classification (primal)\n"
	"-c cost : set the parameter C (default 1)\n"
	"-e epsilon : set tolerance of termination criterion\n"
	"\t\t|f'(w)|_2 <= eps*min(pos,neg)/l*|f'(w0)|_2,\n"
	"\t\twhere f is the primal function, (default 0.01)\n"
	"-B bias : if bias >= 0, instance x becomes [x; bias]; if < 0, no bias term added (default -1)\n"
	"-wi weight: weights adjust the parameter C of different classes (see README for details)\n"
	"-v n: n-fold cross validation mode, the folds of linear-fit\n"
	"-C : search C by cross validation as linear-fit -C does (with -v n; 5 folds without -v), print the path and write the model trained at the best C\n"
	"-q : quiet mode (no outputs)\n"
	"--help : print this text\n"
	"--version : print the version\n";

namespace {

const char program[] = "linear-fit-mpi";

// The folds of a search for C without -v, as in linear-fit.
const int default_search_folds = 5;

// Whether a pattern of part files holds exactly one "%d" and no other '%'.
bool valid_pattern(const std::string &pattern)
{
	// The name must hold a '%': without one, at is npos and compare throws. "part-%d.txt" passes;
	// "part-%" fails the comparison and "%d-%d" the second search.
	const size_t at = pattern.find('%');
	return pattern.compare(at, 2, "%d") == 0 && pattern.find('%', at + 1) == std::string::npos;
}

// Why the options cannot be trained on across processes, or empty.
std::string refusal(const fit_mpi_options &options)
{
	const training_options &training = options.training;
	if (training.solver_type != L2R_LR && training.solver_type != L2R_L2LOSS_SVC)
		return "linear-fit-mpi trains solver types 0 and 2 only";
	if (training.nr_thread > 0)
		return "linear-fit-mpi runs one thread per process (no -n)";
	// param() is called on a copy, which leaves options as they are and lives as long as param is
	// used.
	training_options copy = training;
	const parameter param = copy.param();
	// No data has been read yet, so the parameters are checked against an empty problem.
	const problem no_instances{};
	if (const char *error = check_parameter(&no_instances, &param))
		return error;
	// The test for a '%' has to come first, since valid_pattern throws on a plain file name.
	if (is_file_pattern(options.training_file) && !valid_pattern(options.training_file))
		return "the pattern " + options.training_file +
		       " of part files must hold exactly one %d and no other %";
	return "";
}

// The hint is joined on directly, so message must bring its own newline.
std::string with_hint(const std::string &message)
{
	return message + "Try '" + program + " --help' for the options.\n";
}

} // namespace

bool is_file_pattern(const std::string &name) { return name.find('%') != std::string::npos; }

std::string part_file_name(const std::string &pattern, int rank)
{
	// "part-%d.txt" with rank 3 gives "part-3.txt", without zero padding. A pattern lacking "%d"
	// makes replace throw.
	std::string name = pattern;
	return name.replace(name.find("%d"), 2, std::to_string(rank));
}

fit_mpi_parse parse_fit_mpi_options(const std::vector<std::string> &arguments,
                                    fit_mpi_options &options, std::string &message)
{
	if (asks_for_help(arguments)) {
		message = fit_mpi_usage;
		return fit_mpi_parse::help;
	}
	// The version shares the help result, so it too goes to the standard output and counts as
	// success.
	if (asks_for_version(arguments)) {
		message = version_line(program);
		return fit_mpi_parse::help;
	}
	if (arguments.empty()) {
		message = fit_mpi_usage;
		return fit_mpi_parse::fail;
	}
	// Set before the options are read, so that a -s on the command line still overrides it.
	options.training.solver_type = L2R_L2LOSS_SVC;
	size_t files = 0;
	// Appends, so message should be empty on entry; what is collected here is passed to
	// refused_options below.
	const auto keep = [&message](const char *text) { message += text; };
	const host_options own{"",
	                       [&options](const std::string &, const char *) {
				       options.search = true;
				       return true;
			       },
	                       "C"};
	if (!parse_training_options(arguments, options.training, keep, &files, &own)) {
		message = with_hint(
			refused_options(arguments, files, message, training_value_options));
		return fit_mpi_parse::fail;
	}
	// Tested before the file names are counted, so this message wins over the one about the count.
	if (const std::string misplaced = misplaced_option(arguments, files); !misplaced.empty()) {
		message = with_hint(misplaced);
		return fit_mpi_parse::fail;
	}
	// files is the index of the first file name: "-c 4 data model" gives files 2 of 4 arguments,
	// which leaves the required two.
	if (arguments.size() - files != 2) {
		message = with_hint("Error: give a training file and a model file\n");
		return fit_mpi_parse::fail;
	}
	// Decided only after all options are read, because -v may follow -C. With -C -v 10 the 10
	// stays; with -C alone it becomes 5.
	if (options.search && options.training.nr_fold == 0)
		options.training.nr_fold = default_search_folds;
	options.training_file = arguments[files];
	options.model_file = arguments[files + 1];
	if (const std::string why = refusal(options); !why.empty()) {
		message = "Error: " + why + "\n";
		return fit_mpi_parse::fail;
	}
	return fit_mpi_parse::train;
}
