// The training problem of instances read from a sparse text file.
#ifndef TEXT_PROBLEM_H
#define TEXT_PROBLEM_H

#include <vector>

#include "linear.h"
#include "sparse_text.h"

// The rows in one block of nodes: each row's entries, then its bias node
// when bias >= 0, then its terminator.
struct text_problem {
	std::vector<int> y;
	std::vector<feature_node> nodes;
	std::vector<feature_node *> x;
	problem prob{};
};

// The problem of text's instances with nr_feature features (at least
// text.max_index, below INT_MAX; text.l at most INT_MAX) and the bias of
// -B: with bias >= 0 every row ends with the node (nr_feature + 1, bias).
// Throws std::bad_alloc when the memory runs out.
void build_text_problem(const sparse_text &text, int nr_feature, double bias, text_problem &out);

#endif
