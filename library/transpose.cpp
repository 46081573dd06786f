// The column problem: the same training set listed feature by feature, so
// that the coordinate-descent solvers can walk every instance in which one
// feature is non-zero without searching the rows.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "linear_internal.h"

void transpose(const problem *prob, feature_node **col_nodes, problem *col_prob)
{
	const int l = prob->l;
	const int n = prob->n;
	col_prob->l = l;
	col_prob->n = n;
	col_prob->y = new int[l];
	col_prob->x = new feature_node *[n];
	std::copy(prob->y, prob->y + l, col_prob->y);

	// pos[k] first counts the entries of feature k (1-based), then becomes
	// the start of column k (0-based) in the node block; every column
	// reserves one extra node for its terminator.
	std::vector<size_t> pos((size_t)n + 1, 0);
	size_t nnz = 0;
	for (int i = 0; i < l; i++)
		for (const feature_node *x = prob->x[i]; x->index != -1; x++) {
			pos[x->index]++;
			nnz++;
		}
	for (int k = 1; k <= n; k++)
		pos[k] += pos[k - 1] + 1;

	feature_node *nodes = new feature_node[nnz + (size_t)n];
	for (int j = 0; j < n; j++)
		col_prob->x[j] = nodes + pos[j];
	for (int i = 0; i < l; i++)
		for (const feature_node *x = prob->x[i]; x->index != -1; x++) {
			feature_node &entry = nodes[pos[x->index - 1]++];
			entry.index = i + 1;
			entry.value = x->value;
		}
	// Each start has moved past its column's entries onto its terminator.
	for (int j = 0; j < n; j++)
		nodes[pos[j]].index = -1;
	*col_nodes = nodes;
}
