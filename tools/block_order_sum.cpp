#include "block_order_sum.h"

#include <algorithm>

namespace {

// Doubles per message along the chain: large enough that a message's
// latency is small against its transfer, small enough that the chain
// fills quickly.
const size_t chunk = 8192;

} // namespace

block_order_sum::block_order_sum(MPI_Comm comm, const std::vector<int> &held) : comm_(comm)
{
	int rank;
	MPI_Comm_rank(comm_, &rank);
	holds_ = held[rank] > 0;
	for (int p = 0; p < (int)held.size(); p++) {
		if (held[p] == 0)
			continue;
		if (p < rank)
			previous_ = p;
		if (p > rank && next_ == MPI_PROC_NULL)
			next_ = p;
		last_ = p;
	}
	carried_.resize(chunk);
}

void block_order_sum::add_own(double *values, const double *carried, const double *rest, int blocks,
                              size_t count, size_t begin, size_t end) const
{
	// Block after block over the chunk, which stays in cache: each entry
	// still gets its terms in block order.
	if (carried)
		for (size_t j = begin; j < end; j++)
			values[j] = carried[j - begin] + values[j];
	for (int b = 1; b < blocks; b++) {
		const double *v = rest + (size_t)(b - 1) * count;
		for (size_t j = begin; j < end; j++)
			values[j] += v[j];
	}
}

void block_order_sum::operator()(double *values, const double *rest, int blocks, size_t count)
{
	if (holds_) {
		sent_.clear();
		for (size_t begin = 0; begin < count; begin += chunk) {
			const size_t end = std::min(count, begin + chunk);
			const int length = (int)(end - begin);
			const bool first = previous_ == MPI_PROC_NULL;
			if (!first)
				MPI_Recv(carried_.data(), length, MPI_DOUBLE, previous_, 0, comm_,
				         MPI_STATUS_IGNORE);
			add_own(values, first ? nullptr : carried_.data(), rest, blocks, count,
			        begin, end);
			if (next_ != MPI_PROC_NULL) {
				sent_.emplace_back();
				MPI_Isend(values + begin, length, MPI_DOUBLE, next_, 0, comm_,
				          &sent_.back());
			}
		}
		MPI_Waitall((int)sent_.size(), sent_.data(), MPI_STATUSES_IGNORE);
	}
	MPI_Bcast(values, (int)count, MPI_DOUBLE, last_, comm_);
}
