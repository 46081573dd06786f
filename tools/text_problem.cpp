/*
 * Flattens the parsed rows into out's vectors and points prob into them, so prob holds only while
 * their storage stays put.
 */
#include "text_problem.h"

#include <new>

#include "problem_limits.h"

void build_text_problem(const sparse_text &text, int nr_feature, double bias, text_problem &out)
{
	const size_t l = text.l;
	size_t count;
	if (!row_block_nodes(text.row_start[l], l, bias, count))
		throw std::bad_alloc();
	out.y.assign(text.y, text.y + l);
	// Full size first: growing nodes inside the loop could move the block and invalidate pointers
	// already stored in x.
	out.nodes.resize(count);
	out.x.resize(l);
	feature_node *node = out.nodes.data();
	for (size_t i = 0; i < l; i++) {
		out.x[i] = node;
		for (size_t k = text.row_start[i]; k < text.row_start[i + 1]; k++)
			*node++ = {text.index[k], text.value[k]};
		if (bias >= 0)
			*node++ = {nr_feature + 1, bias};
		*node++ = {-1, 0};
	}
	const int n = bias >= 0 ? nr_feature + 1 : nr_feature;
	out.prob = {(int)l, n, out.y.data(), out.x.data(), bias};
}
