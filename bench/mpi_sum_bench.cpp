// The sum over the processes of one vector, the one collective that
// training across processes repeats (once per function value, gradient
// and Hessian-vector product), four ways: MPI_Allreduce, whose order of
// additions is the implementation's; rank_order_sum, a slice per process
// summed in rank order and gathered; every whole vector gathered to
// every process and summed there in rank order; and block_order_sum,
// linear-fit-mpi's, 64 blocks spread over the processes as it spreads
// them and added in block order along the chain of processes (the local
// additions of a process's blocks included).  Process 0 prints the
// minimum and the median, over 7 rounds of 50 calls, of the microseconds
// per call, for a vector of Fashion-MNIST's weights (785) and one of the
// synthetic problem's (100001).
//   mpirun -np P mpi_sum_bench
#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "block_order_sum.h"
#include "rank_order_sum.h"

namespace {

using vector_sum = std::function<void(std::vector<double> &)>;

void allreduce(std::vector<double> &v)
{
	MPI_Allreduce(MPI_IN_PLACE, v.data(), (int)v.size(), MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
}

// Every process receives all P vectors and adds them in rank order.
struct gather_all {
	std::vector<double> all;

	void operator()(std::vector<double> &v)
	{
		int P;
		MPI_Comm_size(MPI_COMM_WORLD, &P);
		const size_t n = v.size();
		all.resize(n * (size_t)P);
		MPI_Allgather(v.data(), (int)n, MPI_DOUBLE, all.data(), (int)n, MPI_DOUBLE,
		              MPI_COMM_WORLD);
		for (size_t j = 0; j < n; j++) {
			double s = all[j];
			for (int p = 1; p < P; p++)
				s += all[(size_t)p * n + j];
			v[j] = s;
		}
	}
};

// Microseconds per call in each round.
std::vector<double> time_rounds(const vector_sum &sum, size_t n)
{
	const int rounds = 7, calls = 50;
	std::vector<double> v(n), per_call;
	for (int r = 0; r < rounds; r++) {
		MPI_Barrier(MPI_COMM_WORLD);
		const double start = MPI_Wtime();
		for (int c = 0; c < calls; c++) {
			std::fill(v.begin(), v.end(), 1.0 / 3);
			sum(v);
		}
		per_call.push_back((MPI_Wtime() - start) / calls * 1e6);
	}
	std::sort(per_call.begin(), per_call.end());
	return per_call;
}

// The blocks of linear-fit-mpi's layout for 64 blocks, each process's
// vectors after the first in rest.
struct in_block_order {
	explicit in_block_order(int P) : held(P), sum(MPI_COMM_WORLD, shares(P, held)) {}

	void operator()(std::vector<double> &v)
	{
		int rank;
		MPI_Comm_rank(MPI_COMM_WORLD, &rank);
		// The blocks' vectors are there before the sum, as in training.
		const size_t size = v.size() * (size_t)std::max(held[rank] - 1, 0);
		if (rest.size() != size)
			rest.assign(size, 1.0 / 3);
		sum(v.data(), rest.data(), held[rank], v.size());
	}

	static const std::vector<int> &shares(int P, std::vector<int> &held)
	{
		const int B = 64;
		for (int p = 0; p < P; p++)
			held[p] = B * (p + 1) / P - B * p / P;
		return held;
	}

	std::vector<int> held;
	block_order_sum sum;
	std::vector<double> rest;
};

} // namespace

int main(int argc, char **argv)
{
	MPI_Init(&argc, &argv);
	int rank, P;
	MPI_Comm_rank(MPI_COMM_WORLD, &rank);
	MPI_Comm_size(MPI_COMM_WORLD, &P);
	{
		rank_order_sum in_rank_order(MPI_COMM_WORLD);
		gather_all gathered;
		in_block_order blocks(P);
		const struct {
			const char *name;
			vector_sum sum;
		} ways[] = {
			{"MPI_Allreduce", allreduce},
			{"rank_order_sum",
		         [&](std::vector<double> &v) { in_rank_order(v.data(), v.size()); }},
			{"gather_all", [&](std::vector<double> &v) { gathered(v); }},
			{"block_order_sum", [&](std::vector<double> &v) { blocks(v); }},
		};
		for (const size_t n : {785, 100001})
			for (const auto &way : ways) {
				const std::vector<double> t = time_rounds(way.sum, n);
				if (rank == 0)
					printf("P %d n %6zu %-15s min %9.1f us median %9.1f us\n",
					       P, n, way.name, t.front(), t[t.size() / 2]);
			}
	}
	MPI_Finalize();
	return 0;
}
