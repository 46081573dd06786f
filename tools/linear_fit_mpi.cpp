// linear-fit-mpi: trains a trust-region type on a sparse text file across
// the processes of an MPI job.  Each process reads only its own part of
// the instances; the label set and the feature count of the whole data
// are gathered first, then every sum of the optimizer is summed over the
// processes, so each process computes the model of the whole data and
// process 0 writes it.
//   mpirun -np P linear-fit-mpi [options] training_file model_file
#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "command_line.h"
#include "files/model_file.h"
#include "fit_mpi_options.h"
#include "linear.h"
#include "model_ptr.h"
#include "mpi_part.h"
#include "rank_order_sum.h"
#include "training/train_across.h"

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
	rank_order_sum sum(MPI_COMM_WORLD);
	part.group.sum = [&sum](double *values, size_t count) { sum(values, count); };
	const parameter param = options.training.param();
	const model_ptr m(train_across(&part.prob(), &param, part.group));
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
