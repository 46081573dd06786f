#include "instance_matrix.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "problem_limits.h"

instance_matrix::instance_matrix(const mxArray *matrix, bool by_column_)
	: values(mxGetPr(matrix)), ir(mxGetIr(matrix)), jc(mxGetJc(matrix)), rows_(mxGetM(matrix)),
	  columns(mxGetN(matrix)), by_column(by_column_)
{}

bool instance_matrix::finite() const
{
	return std::all_of(values, values + jc[columns], [](double v) { return std::isfinite(v); });
}

mwSize instance_matrix::longest_column() const
{
	mwSize most = 0;
	for (mwIndex i = 0; i < columns; i++)
		most = std::max<mwSize>(most, jc[i + 1] - jc[i]);
	return most;
}

feature_node *instance_matrix::write_column(mwIndex i, int feature_count, double bias,
                                            feature_node *node) const
{
	// Row indices ascend within a column, so the features beyond
	// feature_count are the column's last.
	for (mwIndex k = jc[i]; k < jc[i + 1] && ir[k] < (mwIndex)feature_count; k++, node++) {
		node->index = (int)ir[k] + 1;
		node->value = values[k];
	}
	if (bias >= 0) {
		node->index = feature_count + 1;
		node->value = bias;
		node++;
	}
	node->index = -1;
	return node + 1;
}

void instance_matrix::read_rows(int feature_count, double bias, instance_rows &out) const
{
	size_t nodes;
	if (!row_block_nodes(nonzeros(), instances(), bias, nodes))
		throw std::bad_alloc();
	out.nodes.assign(nodes, feature_node{0, 0});
	out.x.resize(instances());
	if (!by_column) {
		read_by_row(feature_count, bias, out);
		return;
	}
	feature_node *node = out.nodes.data();
	for (mwIndex i = 0; i < columns; i++) {
		out.x[i] = node;
		node = write_column(i, feature_count, bias, node);
	}
}

// Instance i is row i of the matrix: one pass over the row indices counts
// the entries of every row, a second places each entry into its row.  The
// columns are visited in order, so every row lists its features in
// increasing order, as a transposed copy would.
void instance_matrix::read_by_row(int feature_count, double bias, instance_rows &out) const
{
	const mwSize used_columns = std::min<mwSize>(columns, (mwSize)feature_count);
	const size_t per_row = bias >= 0 ? 2 : 1;
	// next[i] counts the entries of row i - 1, then becomes the start of
	// row i, then the next free node of row i.
	std::vector<size_t> next(rows_ + 1, 0);
	for (mwIndex k = 0; k < jc[used_columns]; k++)
		next[ir[k] + 1]++;
	for (mwIndex i = 0; i < rows_; i++)
		next[i + 1] += next[i] + per_row;
	for (mwIndex i = 0; i < rows_; i++)
		out.x[i] = &out.nodes[next[i]];
	for (mwIndex j = 0; j < used_columns; j++)
		for (mwIndex k = jc[j]; k < jc[j + 1]; k++) {
			feature_node &node = out.nodes[next[ir[k]]++];
			node.index = (int)j + 1;
			node.value = values[k];
		}
	for (mwIndex i = 0; i < rows_; i++) {
		feature_node *end = &out.nodes[next[i]];
		if (bias >= 0)
			*end++ = {feature_count + 1, bias};
		end->index = -1;
	}
}

const char non_finite_message[] = "Error: instance matrix must not hold NaN or Inf\n";
