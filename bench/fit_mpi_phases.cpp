// linear-fit-mpi's work with the clock on it, for its benchmark: each
// process reads its byte range of a sparse text file, then all train
// (bias 1, C 1, the type's default tolerance) with the sums in rank order.
// Process 0 prints the seconds of the read and of the training, and the
// sums over the processes that the training asked for: their number and
// the doubles in them.
//   mpirun -np P fit_mpi_phases TYPE FILE
#include <mpi.h>

#include <cstdio>
#include <cstdlib>

#include "model_ptr.h"
#include "mpi_part.h"
#include "rank_order_sum.h"
#include "solver_defaults.h"
#include "training/train_across.h"

namespace {

void print_nothing(const char *) {}

int run(const job &processes, int type, const char *file)
{
	MPI_Barrier(MPI_COMM_WORLD);
	const double start = MPI_Wtime();
	training_options options;
	options.bias = 1;
	training_part part;
	if (!read_training_part(processes, file, options, part))
		return 1;
	MPI_Barrier(MPI_COMM_WORLD);
	const double read = MPI_Wtime();

	rank_order_sum sum(MPI_COMM_WORLD);
	long long sums = 0, doubles = 0;
	part.group.sum = [&](double *values, size_t count) {
		sums++;
		doubles += (long long)count;
		sum(values, count);
	};
	const parameter param{type, default_tolerance(type), 1, 0, nullptr, nullptr};
	set_print_string_function(&print_nothing);
	const model_ptr m(train_across(&part.prob(), &param, part.group));
	MPI_Barrier(MPI_COMM_WORLD);
	if (processes.rank == 0)
		fprintf(stderr, "read %.3f s, train %.3f s, %lld sums of %lld doubles\n",
		        read - start, MPI_Wtime() - read, sums, doubles);
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	MPI_Init(&argc, &argv);
	int status = 1;
	{
		const job processes;
		if (argc == 3)
			status = run(processes, atoi(argv[1]), argv[2]);
		else if (processes.rank == 0)
			fputs("usage: mpirun -np P fit_mpi_phases TYPE FILE\n", stderr);
	}
	MPI_Finalize();
	return status;
}
