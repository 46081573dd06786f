#include "fit_mpi_options.h"

#include <vector>

const char fit_mpi_usage[] =
	"Usage: mpirun -np P linear-fit-mpi [options] training_file model_file\n"
	"Trains on the instances of training_file (lines \"label index:value ...\") across\n"
	"the P processes of an MPI job, each reading its own part, and writes the model\n"
	"file from process 0.  training_file is either one file, which the processes\n"
	"read in P byte ranges cut at line boundaries, or a pattern such as part-%d.txt\n"
	"(one %d and no other %), of which process r reads the file with r for %d.\n"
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
	"-q : quiet mode (no outputs)\n";

namespace {

// Whether a pattern of part files holds exactly one "%d" and no other '%'.
bool valid_pattern(const std::string &pattern)
{
	const size_t at = pattern.find('%');
	return pattern.compare(at, 2, "%d") == 0 && pattern.find('%', at + 1) == std::string::npos;
}

// The message for options that the trainer across processes has no use
// for, or null.
const char *unsupported(const training_options &options)
{
	if (options.solver_type != L2R_LR && options.solver_type != L2R_L2LOSS_SVC)
		return "Error: linear-fit-mpi trains solver types 0 and 2 only\n";
	if (options.nr_fold > 0)
		return "Error: linear-fit-mpi does not cross-validate (-v)\n";
	if (options.nr_thread > 0)
		return "Error: linear-fit-mpi runs one thread per process (no -n)\n";
	return nullptr;
}

} // namespace

bool is_file_pattern(const std::string &name) { return name.find('%') != std::string::npos; }

std::string part_file_name(const std::string &pattern, int rank)
{
	std::string name = pattern;
	return name.replace(name.find("%d"), 2, std::to_string(rank));
}

fit_mpi_parse parse_fit_mpi_options(int argc, char **argv, fit_mpi_options &options,
                                    const message_printer &print)
{
	const std::vector<std::string> tokens(argv + 1, argv + argc);
	if (!tokens.empty() && tokens[0] == "--help")
		return fit_mpi_parse::help;
	options.training.solver_type = L2R_L2LOSS_SVC;
	size_t end = 0;
	if (!parse_training_options(tokens, options.training, print, &end))
		return fit_mpi_parse::usage;
	if (tokens.size() - end != 2)
		return fit_mpi_parse::usage;
	options.training_file = tokens[end];
	options.model_file = tokens[end + 1];

	if (const char *message = unsupported(options.training)) {
		print(message);
		return fit_mpi_parse::refused;
	}
	const parameter param = options.training.param();
	const problem no_instances{};
	if (const char *error = check_parameter(&no_instances, &param)) {
		print(("Error: " + std::string(error) + "\n").c_str());
		return fit_mpi_parse::refused;
	}
	if (is_file_pattern(options.training_file) && !valid_pattern(options.training_file)) {
		print(("Error: the pattern " + options.training_file +
		       " of part files must hold exactly one %d and no other %\n")
		              .c_str());
		return fit_mpi_parse::refused;
	}
	return fit_mpi_parse::train;
}
