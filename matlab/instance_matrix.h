// The instances of a sparse matrix read as the rows of feature nodes that
// the library takes: one instance per column of the matrix with "col",
// else one per row, read from the column-compressed storage as it is,
// with no transposed copy.
#ifndef INSTANCE_MATRIX_H
#define INSTANCE_MATRIX_H

#include <memory>
#include <vector>

#include "engine/parallel_for.h"
#include "linear.h"
#include "mex.h"

// The rows of every instance in one block of nodes.  The block is left
// uninitialized when it is had: every node of it is written by a row.
struct instance_rows {
	std::unique_ptr<feature_node[]> nodes;
	std::vector<feature_node *> x; // the row of each instance
};

class instance_matrix {
public:
	// matrix must be sparse, double and real (checked by the caller): its
	// values are asked for first and only then its indices, since asking
	// for values may convert the storage and free indices taken before.
	instance_matrix(const mxArray *matrix, bool by_column);

	mwSize instances() const { return by_column_ ? columns_ : rows_; }
	mwSize features() const { return by_column_ ? rows_ : columns_; }
	mwSize nonzeros() const { return jc_[columns_]; }
	bool by_columns() const { return by_column_; }

	// The compressed columns as the host stores them.
	const double *column_values() const { return values_; }
	const mwIndex *row_indices() const { return ir_; }
	const mwIndex *column_starts() const { return jc_; }

	// Whether every stored value is finite (no NaN, no infinity).
	bool finite() const;

	// The rows of all instances: each lists its features numbered up to
	// feature_count in increasing order, then the bias node (feature
	// feature_count + 1) when bias >= 0, then the terminator.  With a pool
	// the rows of instances as rows are placed by its threads; the rows are
	// the same.  Throws std::bad_alloc when the block cannot be had.
	void read_rows(int feature_count, double bias, instance_rows &out,
	               thread_pool *pool = nullptr) const;

	// With one instance per column: the most non-zeros that one instance
	// has, and the row of instance i written from node on, in at most its
	// non-zeros + 2 nodes; returns the node after the terminator.
	mwSize longest_column() const;
	feature_node *write_column(mwIndex i, int feature_count, double bias,
	                           feature_node *node) const;

private:
	void read_by_row(int feature_count, double bias, instance_rows &out,
	                 thread_pool *pool) const;

	// In this order, so that the constructor asks for the values first.
	const double *values_; // the non-zeros, column after column
	const mwIndex *ir_;    // the 0-based row of each non-zero
	const mwIndex *jc_;    // the non-zeros of column j are jc_[j] to jc_[j + 1] - 1
	mwSize rows_;
	mwSize columns_;
	bool by_column_;
};

// "Error: ..." for an instance matrix that holds NaN or infinity.
extern const char non_finite_message[];

#endif
