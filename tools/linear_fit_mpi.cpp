// linear-fit-mpi: trains a trust-region type on a sparse text file across
// the processes of an MPI job.  Each process reads only its own part of
// the instances; the label set and the feature count of the whole data
// are gathered first, then every sum of the optimizer is summed over the
// processes, so each process computes the model of the whole data and
// process 0 writes it.
//   mpirun -np P linear-fit-mpi [options] training_file model_file
#include <mpi.h>

#include <cstdio>
#include <exception>

#include "fit_mpi_options.h"
#include "linear.h"
#include "model_file.h"
#include "model_ptr.h"
#include "mpi_part.h"
#include "rank_order_sum.h"
#include "train_across.h"

namespace {

void print_null(const char *) {}

int fit(const job &processes, int argc, char **argv)
{
	fit_mpi_options options;
	const auto print = [&](const char *message) {
		if (processes.rank == 0)
			fputs(message, stderr);
	};
	const fit_mpi_parse parse = parse_fit_mpi_options(argc, argv, options, print);
	if (parse == fit_mpi_parse::help || parse == fit_mpi_parse::usage) {
		if (processes.rank == 0)
			fputs(fit_mpi_usage, parse == fit_mpi_parse::help ? stdout : stderr);
		return parse == fit_mpi_parse::help ? 0 : 1;
	}
	if (parse == fit_mpi_parse::refused)
		return 1;
	// Only process 0 reports progress: every process takes the same steps.
	set_print_string_function(options.training.quiet || processes.rank != 0 ? &print_null
	                                                                        : nullptr);

	training_part part;
	if (!read_training_part(processes, options.training_file, options.training, part))
		return 1;
	rank_order_sum sum(MPI_COMM_WORLD);
	part.group.sum = [&sum](double *values, size_t count) { sum(values, count); };
	const parameter param = options.training.param();
	const model_ptr m(train_across(&part.rows.prob, &param, part.group));
	if (processes.rank != 0)
		return 0;
	if (const model_file_fault fault = write_model_file(options.model_file.c_str(), *m)) {
		fputs(fault.message.c_str(), stderr);
		return 1;
	}
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	MPI_Init(&argc, &argv);
	int status;
	{
		const job processes;
		try {
			status = fit(processes, argc, argv);
		} catch (const std::exception &e) {
			// Past the gathering the others wait in a sum that this
			// process will never join: end the whole job.
			fprintf(stderr, "Error: process %d: %s\n", processes.rank, e.what());
			MPI_Abort(MPI_COMM_WORLD, 1);
			return 1;
		}
	}
	MPI_Finalize();
	return status;
}
