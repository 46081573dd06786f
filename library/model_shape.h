// The shape of a model's weights, from the numbers that decide it: R rows,
// one per feature plus the bias row, and K columns, one per class except
// for a two-class model of any solver type but MCSVM_CS, which needs one.
// Hosts that carry a model in their own records include this header.
#ifndef MODEL_SHAPE_H
#define MODEL_SHAPE_H

#include <cstddef>

#include "linear.h"

// R: the features plus the bias row when bias >= 0.
inline int weight_rows(int nr_feature, double bias)
{
	return bias >= 0 ? nr_feature + 1 : nr_feature;
}

// K: one for a two-class model of any solver type but MCSVM_CS, else one
// per class.
inline int weight_columns(int nr_class, int solver_type)
{
	return nr_class == 2 && solver_type != MCSVM_CS ? 1 : nr_class;
}

// R x K, counted without overflow for every int count.
inline size_t weight_count(int nr_feature, double bias, int nr_class, int solver_type)
{
	return (size_t)(bias >= 0 ? (size_t)nr_feature + 1 : (size_t)nr_feature) *
	       (size_t)weight_columns(nr_class, solver_type);
}

inline int weight_rows(const model *m) { return weight_rows(m->nr_feature, m->bias); }

inline int weight_columns(const model *m)
{
	return weight_columns(m->nr_class, m->param.solver_type);
}

#endif
