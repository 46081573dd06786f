// The command line of linear-fit-mpi: the training options of linear-fit
// (the trust-region types only) and its -C, the training file or pattern
// of part files, and the model file.
#ifndef FIT_MPI_OPTIONS_H
#define FIT_MPI_OPTIONS_H

#include <string>
#include <vector>

#include "training_options.h"

struct fit_mpi_options {
	training_options training; // -s defaults to 2 here, the primal form of type 1
	bool search = false;       // -C: the cross-validated search for C
	std::string training_file; // a file, or a pattern of part files
	std::string model_file;
};

extern const char fit_mpi_usage[];

enum class fit_mpi_parse {
	train, // the options are read
	help,  // --help or --version: the message goes to the standard output
	fail,  // the message, ending in "\n", goes to the standard error stream
};

// Reads the arguments after the program's name; message receives what to
// print for help and failure.
fit_mpi_parse parse_fit_mpi_options(const std::vector<std::string> &arguments,
                                    fit_mpi_options &options, std::string &message);

// Whether a training file name is a pattern of part files: it holds a '%'.
bool is_file_pattern(const std::string &name);

// The part file of process rank: the pattern with the rank's number in
// place of its one "%d".  The pattern is never used as a printf format.
std::string part_file_name(const std::string &pattern, int rank);

#endif
