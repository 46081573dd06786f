#include "instance_matrix.h"

#include <algorithm>
#include <cmath>

instance_matrix::instance_matrix(const mxArray *matrix)
	: values(mxGetPr(matrix)), ir(mxGetIr(matrix)), jc(mxGetJc(matrix)), d(mxGetM(matrix)),
	  l(mxGetN(matrix))
{}

mwSize instance_matrix::longest() const
{
	mwSize most = 0;
	for (mwIndex i = 0; i < l; i++)
		most = std::max<mwSize>(most, jc[i + 1] - jc[i]);
	return most;
}

bool instance_matrix::finite() const
{
	return std::all_of(values, values + jc[l], [](double v) { return std::isfinite(v); });
}

feature_node *instance_matrix::write_row(mwIndex i, int feature_count, double bias,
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

const char non_finite_message[] = "Error: instance matrix must not hold NaN or Inf\n";
