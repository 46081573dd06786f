// Sums of one vector per block of instances over the processes of an MPI
// communicator, added in block order, as the parallel engine adds them on
// one machine: the same bits on every process, for every process count.
//
// Process p holds the blocks after those of p - 1.  Floating-point
// addition is not associative, so the running sum must pass the blocks in
// their order: the first process that holds blocks adds its own and sends
// the sum to the next, which adds its own onto it, and so on; the last
// then broadcasts the total.  The vector goes along the chain in chunks,
// so that every link carries a chunk while the next one is added: each
// process receives and sends the vector once, as in a ring allreduce, and
// the chain adds a latency per process.  The cost against MPI_Allreduce
// and a rank-order sum is in bench/mpi_sum_bench.cpp.
#ifndef BLOCK_ORDER_SUM_H
#define BLOCK_ORDER_SUM_H

#include <mpi.h>

#include <cstddef>
#include <vector>

class block_order_sum {
public:
	// held[p]: the number of blocks that process p holds.
	block_order_sum(MPI_Comm comm, const std::vector<int> &held);

	// The process_sum of train_across: values receives the sum in block
	// order of this process's blocks, the first in values and the others
	// after one another in rest, and those of every other process.
	void operator()(double *values, const double *rest, int blocks, size_t count);

private:
	// Adds the entries [begin, end) of this process's blocks onto carried
	// (null: no blocks before them) into values.
	void add_own(double *values, const double *carried, const double *rest, int blocks,
	             size_t count, size_t begin, size_t end) const;

	MPI_Comm comm_;
	int previous_ = MPI_PROC_NULL; // the holder before this one, if any
	int next_ = MPI_PROC_NULL;     // the holder after this one, if any
	int last_ = 0;                 // the last holder, which broadcasts
	bool holds_ = false;
	std::vector<double> carried_;   // a chunk from the previous holder
	std::vector<MPI_Request> sent_; // the chunks on their way to the next
};

#endif
