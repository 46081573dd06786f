// Training on instances spread over processes, on one machine or many,
// each process holding a part of them.  The trust-region types only: every
// sum over instances that their objectives form goes through one hook that
// sums it over the processes, so each process takes the steps of training
// on the whole data.  The hook is a plain callback; how the processes
// talk is the caller's business.
#ifndef TRAIN_ACROSS_H
#define TRAIN_ACROSS_H

#include <vector>

#include "linear.h"
#include "solvers/instance_blocks.h"

struct training_point;

// What the processes of one training run share beside the parameters.
struct process_group {
	// The labels of the whole data in order of first appearance when its
	// parts are read one after the other: the class order of the model.
	std::vector<int> labels;
	// Adds the blocks of every process; see process_sum.
	process_sum sum;
	// This process's blocks of the whole data in class order: the first
	// instance of each and, last, the part's instance count ({0} for no
	// block).  Given, the part lists its instances in class order; empty,
	// the part is one block.
	std::vector<int> starts;
};

// Called by every process with its own part of the instances, the same
// param and the same group; part->n and part->bias are those of the whole
// data (the feature count, bias column included, and the bias), and a part
// may hold no instances.  Each process gets the model of the whole data:
// one against the rest over group.labels in their order, with the
// serial engine, so each class's sums reach the hook in the same order on
// every process.  With the blocks of the parallel engine over the whole
// data in class order, it is that engine's model, bit for bit.  Progress text goes to the print
// function.  Null, before any sum, for the solver types other than L2R_LR and L2R_L2LOSS_SVC.
// Throws std::invalid_argument when part holds a label that group.labels lacks. With point, the
// weights start from point->start and end in point->end when given, laid out as the model's, and
// point->passes gains the solvers' passes (see training_point).
model *train_across(const problem *part, const parameter *param, const process_group &group,
                    const training_point *point = nullptr);

#endif
