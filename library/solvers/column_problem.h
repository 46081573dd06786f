// The column problem: a training set listed feature by feature, so that
// the coordinate-descent solvers over weights can walk every instance in
// which one feature is non-zero without searching the rows.
#ifndef COLUMN_PROBLEM_H
#define COLUMN_PROBLEM_H

#include <vector>

#include "linear.h"
#include "problem_owner.h"

// Owns the columns of a row problem: prob().x[j] lists the entries
// (1-based instance number, value) of feature j + 1 in instance order,
// ended by index -1, all in one node block; prob().y copies the labels of
// the rows.  The training driver builds one from the rows in class order
// once per training call and hands it, unchanged, to the solver of every
// class, with the +1/-1 labels of that class's sub-problem beside it.
class column_problem {
public:
	explicit column_problem(const problem &rows);
	column_problem(const column_problem &) = delete;
	column_problem &operator=(const column_problem &) = delete;

	const problem &prob() const { return columns_.prob(); }

private:
	std::vector<feature_node> nodes_;
	problem_owner columns_;
};

#endif
