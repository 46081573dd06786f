// The instances of a sparse matrix, one per column, read as the rows of
// feature nodes that the library takes.
#ifndef INSTANCE_MATRIX_H
#define INSTANCE_MATRIX_H

#include "linear.h"
#include "mex.h"

class instance_matrix {
public:
	// matrix must be sparse, double and real (checked by the caller): its
	// values are asked for first and only then its indices, since asking
	// for values may convert the storage and free indices taken before.
	explicit instance_matrix(const mxArray *matrix);

	mwSize instances() const { return l; }
	mwSize features() const { return d; }
	mwSize nonzeros() const { return jc[l]; }

	// The most non-zeros that one instance has.
	mwSize longest() const;

	// Whether every stored value is finite (no NaN, no infinity).
	bool finite() const;

	// Writes the row of instance i from node on: its features numbered up
	// to feature_count, then the bias node (feature feature_count + 1) when
	// bias >= 0, then the terminator.  Returns the node after the
	// terminator.  The row takes at most nonzeros of i + 2 nodes.
	feature_node *write_row(mwIndex i, int feature_count, double bias,
	                        feature_node *node) const;

private:
	// In this order, so that the constructor asks for the values first.
	const double *values; // the non-zeros, column after column
	const mwIndex *ir;    // the 0-based row (feature) of each non-zero
	const mwIndex *jc;    // the non-zeros of column i are jc[i] to jc[i + 1] - 1
	mwSize d;             // rows: features
	mwSize l;             // columns: instances
};

// "Error: ..." for an instance matrix that holds NaN or infinity.
extern const char non_finite_message[];

#endif
