// linear-fit-mpi: trains a trust-region type on a sparse text file across
// the processes of an MPI job, or cross-validates it there.  Each process
// reads only its own part of the instances; the label set, the feature
// count and the labels and row lengths of the whole data are gathered
// first.  Then the rows of each training set move into the blocks of the
// parallel engine, consecutive blocks on each process, and every sum of
// the optimizer adds the blocks of all processes in block order, so each
// process computes the model that linear-fit -n N computes, for every
// process count, and process 0 writes it.
//   mpirun -np P linear-fit-mpi [options] training_file model_file
#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "block_layout.h"
#include "command_line.h"
#include "files/model_file.h"
#include "fit_mpi_options.h"
#include "fold_runs.h"
#include "linear.h"
#include "model_ptr.h"
#include "mpi_part.h"

namespace {

void print_null(const char *) {}

int fit(const job &processes, int argc, char **argv)
{
	fit_mpi_options options;
	std::string message;
	const fit_mpi_parse parse =
		parse_fit_mpi_options(arguments_of(argc, argv), options, message);
	if (parse != fit_mpi_parse::train) {
		// Every process reads the same command line: one of them speaks.
		if (processes.rank == 0)
			fputs(message.c_str(), parse == fit_mpi_parse::help ? stdout : stderr);
		return parse == fit_mpi_parse::help ? exit_success : exit_failure;
	}
	// Only process 0 reports progress: every process takes the same steps.
	set_print_string_function(options.training.quiet || processes.rank != 0 ? &print_null
	                                                                        : nullptr);

	training_part part;
	if (!read_training_part(processes, options.training_file, options.training, part))
		return exit_failure;
	instance_index index;
	if (!gather_index(processes, part.prob(), index))
		return exit_failure;
	const fold_runs runs(processes, index, part.prob());
	const parameter param = options.training.param();
	model_ptr m;
	if (options.search) {
		m = runs.search(param, options.training.nr_fold, options.training.C_given);
		if (!m)
			return processes.rank == 0 ? fail("the search for C needs instances of "
			                                  "at least two classes")
			                           : exit_failure;
	} else if (options.training.nr_fold > 0) {
		const double accuracy = runs.cross_validate(param, options.training.nr_fold);
		if (processes.rank == 0)
			printf("Cross Validation Accuracy = %g%%\n", accuracy);
		return exit_success;
	} else {
		m = runs.train(param, runs.whole());
	}
	if (processes.rank != 0)
		return exit_success;
	if (const model_file_fault fault = write_model_file(options.model_file.c_str(), *m)) {
		fputs(fault.message.c_str(), stderr);
		return exit_failure;
	}
	return exit_success;
}

// Ends the whole job after a fault of this process alone: past the
// gathering the others wait in a sum that it will never join.
[[noreturn]] void abort_job(const job &processes, const char *what)
{
	fprintf(stderr, "Error: process %d: %s\n", processes.rank, what);
	MPI_Abort(MPI_COMM_WORLD, exit_failure);
	std::exit(exit_failure);
}

} // namespace

int main(int argc, char **argv)
{
	MPI_Init(&argc, &argv);
	// After MPI_Init, whose library may set handlers of its own; mpirun
	// passes a signal to the job on to every process, and process 0's
	// handler removes the temporary of the model file.
	end_on_interrupt_or_termination();
	int status;
	{
		const job processes;
		try {
			status = fit(processes, argc, argv);
		} catch (const std::bad_alloc &) {
			abort_job(processes, "out of memory");
		} catch (const std::exception &e) {
			abort_job(processes, e.what());
		}
	}
	MPI_Finalize();
	return status;
}
