/*
 * Each call recomputes the slice layout from count, trades slices, sums its own and gathers the
 * results over values, reusing buffers the constructor sized.
 */
#include "rank_order_sum.h"

rank_order_sum::rank_order_sum(MPI_Comm comm) : comm_(comm)
{
	MPI_Comm_rank(comm_, &rank_);
	MPI_Comm_size(comm_, &size_);
	counts_.resize(size_);
	starts_.resize(size_);
	received_counts_.resize(size_);
	received_starts_.resize(size_);
}

void rank_order_sum::operator()(double *values, size_t count)
{
	// Process q sums entries [count q / P, count (q + 1) / P).
	const long long n = (long long)count;
	// For n = 10 and P = 4 the starts are 0, 2, 5, 7 and the counts 2, 3, 2, 3.
	for (int q = 0; q < size_; q++) {
		starts_[q] = (int)(n * q / size_);
		counts_[q] = (int)(n * (q + 1) / size_) - starts_[q];
	}
	const int own = counts_[rank_];
	for (int p = 0; p < size_; p++) {
		received_counts_[p] = own;
		received_starts_[p] = p * own;
	}
	received_.resize((size_t)size_ * (size_t)own);
	MPI_Alltoallv(values, counts_.data(), starts_.data(), MPI_DOUBLE, received_.data(),
	              received_counts_.data(), received_starts_.data(), MPI_DOUBLE, comm_);

	double *slice = values + starts_[rank_];
	for (int j = 0; j < own; j++) {
		double sum = received_[j];
		for (int p = 1; p < size_; p++)
			sum += received_[(size_t)p * own + j];
		slice[j] = sum;
	}
	// In place, MPI takes this process's share from values at starts_[rank_], where the sums were
	// just written.
	MPI_Allgatherv(MPI_IN_PLACE, 0, MPI_DATATYPE_NULL, values, counts_.data(), starts_.data(),
	               MPI_DOUBLE, comm_);
}
