#include "solvers/column_problem.h"

#include <cstddef>
#include <utility>

column_problem::column_problem(const problem &rows)
{
	const int n = rows.n;
	// pos[k] first counts the entries of feature k (1-based), then becomes
	// the start of column k (0-based) in the node block; every column
	// reserves one extra node for its terminator.
	std::vector<size_t> pos((size_t)n + 1, 0);
	size_t nnz = 0;
	for (int i = 0; i < rows.l; i++)
		for (const feature_node *x = rows.x[i]; x->index != -1; x++) {
			pos[x->index]++;
			nnz++;
		}
	for (int k = 1; k <= n; k++)
		pos[k] += pos[k - 1] + 1;

	nodes_.resize(nnz + (size_t)n);
	std::vector<feature_node *> x((size_t)n);
	for (int j = 0; j < n; j++)
		x[j] = nodes_.data() + pos[j];
	for (int i = 0; i < rows.l; i++)
		for (const feature_node *x = rows.x[i]; x->index != -1; x++) {
			feature_node &entry = nodes_[pos[x->index - 1]++];
			entry.index = i + 1;
			entry.value = x->value;
		}
	// Each start has moved past its column's entries onto its terminator.
	for (int j = 0; j < n; j++)
		nodes_[pos[j]].index = -1;
	columns_ = problem_owner(std::vector<int>(rows.y, rows.y + rows.l), std::move(x), n,
	                         rows.bias);
}
