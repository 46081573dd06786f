// The instances of an MPI job's whole data laid out in the blocks of the
// parallel engine, so that training across the processes adds its sums
// in the engine's block order and gives its model, bit for bit, for every
// process count: the blocks depend on the data alone, and each process
// holds consecutive blocks, whatever the byte ranges its rows came from.
#ifndef BLOCK_LAYOUT_H
#define BLOCK_LAYOUT_H

#include <cstdint>
#include <vector>

#include "data_file.h"
#include "linear.h"
#include "mpi_part.h"
#include "problem_owner.h"
#include "training/train_across.h"

// What every process knows of every instance of the whole data, in file
// order (process 0's part first): its label and its feature nodes (the
// bias node included), 8 bytes an instance; and where each part begins.
struct instance_index {
	std::vector<int> y;
	std::vector<int> length;
	std::vector<int64_t> first; // of each process's part, then the instance count

	int count() const { return (int)y.size(); }
	// The process whose part holds instance i.
	int part_of(int i) const;
};

// Gathers the index from the part of every process; false, after the one
// message, when the whole data holds more instances than 32-bit indices
// can number.  Every process calls it.
bool gather_index(const job &processes, const problem &part, instance_index &index);

// One process's share of a training set of the whole data: its blocks in
// class order, with their rows, and the group to train them with.
struct block_part {
	row_block rows;
	problem_owner instances;
	process_group group;

	const problem &prob() const { return instances.prob(); }
};

// The training set whose instances are, in its order, the instances order
// of the whole data laid out as the parallel engine lays it out: in class
// order (the classes in order of first appearance, each keeping the order
// of the set), cut into its blocks.  Process p of P holds blocks
// [B p / P, B (p + 1) / P) of the B, with their rows, sent by the
// processes whose parts hold them; part is this process's part of the
// index.  Every process calls it with the same order.
block_part lay_out_blocks(const job &processes, const instance_index &index, const problem &part,
                          const std::vector<int> &order);

#endif
