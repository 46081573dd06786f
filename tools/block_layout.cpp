/*
 * Turns the parts that MPI processes have read into each process's run of consecutive blocks.
 * gather_index first gives every process the labels and row lengths of the whole data. From these,
 * lay_out_blocks works out the same class order and block boundaries on each process without a
 * message, so that only the rows have to travel, in one all-to-all exchange. Both are collective:
 * a process that skips a call leaves the others waiting.
 */
#include "block_layout.h"

#include <mpi.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "block_order_sum.h"
#include "problem_limits.h"
#include "solvers/instance_blocks.h"

// With first = {0, 3, 3, 5}, instance 3 finds the 5 at position 3 and gives part 2, not the empty
// part 1. An i at or past the instance count would give the number of processes, which is no part.
int instance_index::part_of(int i) const
{
	// The last part that begins at or before i: empty parts begin where
	// the next one does.
	return (int)(std::upper_bound(first.begin(), first.end(), (int64_t)i) - first.begin()) - 1;
}

bool gather_index(const job &processes, const problem &part, instance_index &index)
{
	const int P = processes.size;
	std::vector<int> counts(P), starts(P);
	MPI_Allgather(&part.l, 1, MPI_INT, counts.data(), 1, MPI_INT, MPI_COMM_WORLD);
	index.first.assign(P + 1, 0);
	for (int p = 0; p < P; p++)
		index.first[p + 1] = index.first[p] + counts[p];
	// Tested before the starts are narrowed to int below. Each process has the same counts, so all
	// of them return false together and none is left waiting in the gathers that follow.
	if (!instances_fit((size_t)index.first[P])) {
		if (processes.rank == 0)
			fputs("Error: the parts hold more instances than 32-bit indices can "
			      "number\n",
			      stderr);
		return false;
	}
	for (int p = 0; p < P; p++)
		starts[p] = (int)index.first[p];
	// Lengths leave out the terminator; move_rows adds one node a row for it.
	std::vector<int> lengths(part.l);
	for (int i = 0; i < part.l; i++)
		lengths[i] = (int)row_length(part.x[i]);
	index.y.resize((size_t)index.first[P]);
	index.length.resize((size_t)index.first[P]);
	MPI_Allgatherv(part.y, part.l, MPI_INT, index.y.data(), counts.data(), starts.data(),
	               MPI_INT, MPI_COMM_WORLD);
	MPI_Allgatherv(lengths.data(), part.l, MPI_INT, index.length.data(), counts.data(),
	               starts.data(), MPI_INT, MPI_COMM_WORLD);
	return true;
}

namespace {

// The instances of order in class order, the classes (into labels) in
// order of first appearance in order, each keeping the order of order.
std::vector<int> class_order(const std::vector<int> &y, const std::vector<int> &order,
                             std::vector<int> &labels)
{
	std::vector<int> in_order(order.size());
	for (size_t i = 0; i < order.size(); i++)
		in_order[i] = y[order[i]];
	labels = first_appearance(in_order.data(), in_order.size());
	std::unordered_map<int, int> class_of;
	for (size_t k = 0; k < labels.size(); k++)
		class_of[labels[k]] = (int)k;
	std::vector<int> position(order.size()), ordered(order.size());
	for (size_t i = 0; i < order.size(); i++)
		position[i] = (int)i;
	// Positions are sorted rather than instances, and stably, so that a class keeps the order of
	// the set. For y = {4, 2, 4} and order = {2, 1, 0}, the labels are {4, 2}, the positions {0,
	// 2, 1} and the result {2, 0, 1}.
	std::stable_sort(position.begin(), position.end(), [&](int a, int b) {
		return class_of[in_order[a]] < class_of[in_order[b]];
	});
	for (size_t i = 0; i < order.size(); i++)
		ordered[i] = order[position[i]];
	return ordered;
}

// Counts of nodes for MPI's int counts and displacements.
std::vector<int> checked_counts(const std::vector<int64_t> &counts, std::vector<int> &starts)
{
	std::vector<int> checked;
	int64_t total = 0;
	for (const int64_t count : counts) {
		starts.push_back((int)total);
		checked.push_back((int)count);
		total += count;
	}
	// The values narrowed above are used only if this passes: counts are not negative, so no count
	// or start exceeds the total. starts is appended to and must come in empty.
	if (total > INT_MAX)
		throw std::length_error("more feature nodes move to or from one process than "
		                        "32-bit counts of MPI can hold");
	return checked;
}

// The rows of the positions [begin[r], begin[r + 1]) of ordered into rows,
// in position order, from the processes whose parts hold them; this
// process sends the rows of its part to the processes that hold their
// positions.
void move_rows(const job &processes, const instance_index &index, const problem &part,
               const std::vector<int> &ordered, const std::vector<int> &begin, row_block &rows)
{
	const int P = processes.size, r = processes.rank;
	std::vector<feature_node> sent;
	std::vector<int64_t> sent_counts(P, 0), received_counts(P, 0);
	// Positions rise, so holder only moves forward, past processes that hold none. The last entry
	// of begin must be the size of ordered, or holder would run off its end.
	int holder = 0;
	for (int i = 0; i < (int)ordered.size(); i++) {
		while (i >= begin[holder + 1])
			holder++;
		const int g = ordered[i], from = index.part_of(g);
		const int nodes = index.length[g] + 1; // with the terminator
		// Since holder never falls, the nodes sent lie grouped by receiver, in position order
		// within each group, as the displacements of MPI_Alltoallv require.
		if (from == r) {
			const feature_node *x = part.x[g - index.first[r]];
			sent.insert(sent.end(), x, x + nodes);
			sent_counts[holder] += nodes;
		}
		if (holder == r)
			received_counts[from] += nodes;
	}
	std::vector<int> sent_starts, received_starts;
	const std::vector<int> send = checked_counts(sent_counts, sent_starts);
	const std::vector<int> receive = checked_counts(received_counts, received_starts);
	std::vector<feature_node> received((size_t)received_starts.back() + receive.back());
	MPI_Datatype node;
	// One element is a whole node, so counts and starts are in nodes, and the int limit checked
	// above applies to nodes rather than bytes.
	MPI_Type_contiguous((int)sizeof(feature_node), MPI_BYTE, &node);
	MPI_Type_commit(&node);
	MPI_Alltoallv(sent.data(), send.data(), sent_starts.data(), node, received.data(),
	              receive.data(), received_starts.data(), node, MPI_COMM_WORLD);
	MPI_Type_free(&node);

	rows.clear();
	rows.nodes.reserve(received.size());
	// What arrived is grouped by sender, each group in position order. One cursor per sender
	// therefore merges the groups by walking the positions again, without any row numbers being
	// sent.
	std::vector<size_t> cursor(received_starts.begin(), received_starts.end());
	for (int i = begin[r]; i < begin[r + 1]; i++) {
		const int g = ordered[i], from = index.part_of(g);
		const size_t nodes = (size_t)index.length[g] + 1;
		rows.nodes.insert(rows.nodes.end(), &received[cursor[from]],
		                  &received[cursor[from]] + nodes);
		cursor[from] += nodes;
		rows.start.push_back(rows.nodes.size());
	}
}

} // namespace

block_part lay_out_blocks(const job &processes, const instance_index &index, const problem &part,
                          const std::vector<int> &order)
{
	block_part out;
	const std::vector<int> ordered = class_order(index.y, order, out.group.labels);
	// Prefix sums of the row lengths in class order, from which the block boundaries are cut; 64
	// bits, as the whole data may hold more nodes than an int can count.
	std::vector<int64_t> before(ordered.size() + 1, 0);
	for (size_t i = 0; i < ordered.size(); i++)
		before[i + 1] = before[i] + index.length[ordered[i]];
	const std::vector<int> starts = nonzero_blocks(before, part.n);
	const int B = (int)starts.size() - 1, P = processes.size, r = processes.rank;
	// The integer divisions spread the blocks evenly: 5 blocks over 3 processes begin at 0, 1 and
	// 3, so held is {1, 2, 2}. With 2 blocks over 3, process 0 holds none.
	std::vector<int> held(P), begin(P + 1);
	for (int p = 0; p <= P; p++)
		begin[p] = starts[B * p / P];
	for (int p = 0; p < P; p++)
		held[p] = B * (p + 1) / P - B * p / P;
	move_rows(processes, index, part, ordered, begin, out.rows);

	// The row pointers go into out.rows.nodes, so they are taken only once move_rows has finished,
	// and the nodes must not be reallocated afterwards.
	std::vector<int> y;
	std::vector<feature_node *> x;
	for (int i = begin[r]; i < begin[r + 1]; i++) {
		y.push_back(index.y[ordered[i]]);
		x.push_back(&out.rows.nodes[out.rows.start[i - begin[r]]]);
	}
	out.instances = problem_owner(std::move(y), std::move(x), part.n, part.bias);
	// One boundary more than the blocks held, counted from this process's first instance, so the
	// first is 0.
	for (int b = B * r / P; b <= B * r / P + held[r]; b++)
		out.group.starts.push_back(starts[b] - begin[r]);
	// Shared so that the sum outlives this function and copies of the lambda use the same chunk
	// buffer and requests.
	const auto sum = std::make_shared<block_order_sum>(MPI_COMM_WORLD, held);
	out.group.sum = [sum](double *values, const double *rest, int blocks, size_t count) {
		(*sum)(values, rest, blocks, count);
	};
	return out;
}
