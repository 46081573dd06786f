// TEMPORARY STUB: replaced by the column problem.
#include "linear_internal.h"
void transpose(const problem *prob, feature_node **col_nodes, problem *col_prob)
{
	col_prob->l = prob->l; col_prob->n = prob->n;
	col_prob->y = new int[1]; col_prob->x = new feature_node *[1]; *col_nodes = new feature_node[1];
}
