// linear-fit-mpi's work with the clock on it, for its benchmark: each
// process reads its byte range of a sparse text file, then all train
// (bias 1, C 1, the type's default tolerance) with the sums of one way:
// "block", linear-fit-mpi's, the rows laid out in the parallel engine's
// blocks and the blocks added in block order (block_order_sum); "rank",
// each process's part as it was read, summed over the processes in rank
// order (rank_order_sum); "allreduce", the same with MPI_Allreduce, whose
// bits may differ between processes (a run may then stall, so it is a
// measure of cost only).  Process 0 prints the seconds of the read, of
// the layout and of the training, and the sums over the processes that
// the training asked for: their number and the doubles in them.
//   mpirun -np P fit_mpi_phases TYPE FILE [block|rank|allreduce]
#include <mpi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "block_layout.h"
#include "model_ptr.h"
#include "mpi_part.h"
#include "rank_order_sum.h"
#include "solver_defaults.h"
#include "training/train_across.h"

namespace {

void print_nothing(const char *) {}

// Counts the sums and the doubles of a hook.
struct counted {
	long long sums = 0, doubles = 0;

	process_sum around(const process_sum &sum)
	{
		return [this, sum](double *values, const double *rest, int blocks, size_t count) {
			sums++;
			doubles += (long long)count;
			sum(values, rest, blocks, count);
		};
	}
};

// The hook of a part that is one block, summed over the processes by
// across.
process_sum one_block(const std::function<void(double *, size_t)> &across)
{
	return [across](double *values, const double *, int, size_t count) {
		across(values, count);
	};
}

int run(const job &processes, int type, const char *file, const std::string &way)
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

	rank_order_sum in_rank_order(MPI_COMM_WORLD);
	block_part blocks;
	process_group group{part.labels, {}, {}};
	const problem *prob = &part.prob();
	if (way == "block") {
		instance_index index;
		if (!gather_index(processes, part.prob(), index))
			return 1;
		std::vector<int> order(index.count());
		for (int i = 0; i < index.count(); i++)
			order[i] = i;
		blocks = lay_out_blocks(processes, index, part.prob(), order);
		group = blocks.group;
		prob = &blocks.prob();
	} else if (way == "rank") {
		group.sum = one_block([&](double *v, size_t n) { in_rank_order(v, n); });
	} else {
		group.sum = one_block([](double *v, size_t n) {
			MPI_Allreduce(MPI_IN_PLACE, v, (int)n, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
		});
	}
	MPI_Barrier(MPI_COMM_WORLD);
	const double laid_out = MPI_Wtime();
	counted count;
	group.sum = count.around(group.sum);
	const parameter param{type, default_tolerance(type), 1, 0, nullptr, nullptr};
	set_print_string_function(&print_nothing);
	const model_ptr m(train_across(prob, &param, group));
	MPI_Barrier(MPI_COMM_WORLD);
	if (processes.rank == 0)
		fprintf(stderr,
		        "read %.3f s, layout %.3f s, train %.3f s, %lld sums of %lld doubles\n",
		        read - start, laid_out - read, MPI_Wtime() - laid_out, count.sums,
		        count.doubles);
	return 0;
}

} // namespace

int main(int argc, char **argv)
{
	MPI_Init(&argc, &argv);
	int status = 1;
	{
		const job processes;
		if (argc == 3 || argc == 4)
			status = run(processes, atoi(argv[1]), argv[2],
			             argc == 4 ? argv[3] : "block");
		else if (processes.rank == 0)
			fputs("usage: mpirun -np P fit_mpi_phases TYPE FILE [block|rank|allreduce]\n",
			      stderr);
	}
	MPI_Finalize();
	return status;
}
