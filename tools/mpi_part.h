// One process's part of a training file in an MPI job, and the label set,
// feature count and bias that every process of the job shares: what
// linear-fit-mpi reads before it trains.
#ifndef MPI_PART_H
#define MPI_PART_H

#include <mpi.h>

#include <string>
#include <vector>

#include "data_file.h"
#include "linear.h"
#include "problem_owner.h"
#include "training_options.h"

// The processes of MPI_COMM_WORLD, and the one rule by which they stop
// together.
class job {
public:
	job();

	// Whether any process has a fault (its message, empty when none).
	// Every process calls it at the same point; process 0 prints the
	// fault of the lowest such rank, so a failing run gives one message.
	bool failed(const std::string &fault) const;

	int rank, size;
};

// This process's part as a problem whose feature count and bias are those
// of the whole data, and the labels of the whole data.
struct training_part {
	row_block rows;
	problem_owner instances;
	std::vector<int> labels;

	const problem &prob() const { return instances.prob(); }
};

// The labels of y[0..l) in order of first appearance.
std::vector<int> first_appearance(const int *y, size_t l);

// Reads this process's part of training_file: its own file of the
// pattern, or the lines that begin in its share of the bytes of the one
// file, [s r / P, s (r + 1) / P) for size s.  Then gathers the labels in
// order of first appearance in file order (process 0's part first) and the
// largest feature index, and builds the rows with the bias of options.
// Drops, on processes other than 0, the weight entries of options that
// name no label, whose warning is process 0's to give.  Every process
// calls it; false, after the one message, when any process failed.
bool read_training_part(const job &processes, const std::string &training_file,
                        training_options &options, training_part &part);

#endif
