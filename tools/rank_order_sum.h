// Sums of double vectors over the processes of an MPI communicator that
// come out the same, bit for bit, on every process and in every run with
// the same number of processes: each entry is added in rank order,
// v_0 + v_1 + ... + v_{P-1}.
//
// MPI_Allreduce leaves the order of the additions to the implementation,
// which may pick it by message size and process layout and need not give
// every process the same bits; a process whose gradient differs in the
// last bit may take another step, and the processes then no longer meet
// at the same collectives.  So each process sums one slice of the entries
// in rank order (an all-to-all of the slices) and the slices are then
// gathered by all: each process sends and receives 2 (P-1)/P of the
// vector, as a ring allreduce does.  Gathering the whole vectors and
// adding them in rank order everywhere gives the same bits, but each
// process receives P - 1 whole vectors (see bench/mpi_sum_bench.cpp).
#ifndef RANK_ORDER_SUM_H
#define RANK_ORDER_SUM_H

#include <mpi.h>

#include <cstddef>
#include <vector>

class rank_order_sum {
public:
	explicit rank_order_sum(MPI_Comm comm);

	// Replaces values[0..count) by the sum over the processes of their
	// values; every process calls it with the same count (below 2^31).
	void operator()(double *values, size_t count);

private:
	MPI_Comm comm_;
	int rank_, size_;
	std::vector<int> counts_, starts_;                   // each process's slice
	std::vector<int> received_counts_, received_starts_; // own slice, from each
	std::vector<double> received_; // this process's slice from every process
};

#endif
