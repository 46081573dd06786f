// An owner of a model record from train or load_model, for C++ callers:
// the record and its arrays are released when the owner goes.
#ifndef MODEL_PTR_H
#define MODEL_PTR_H

#include <memory>

#include "linear.h"

struct model_release {
	void operator()(model *m) const { free_and_destroy_model(&m); }
};
using model_ptr = std::unique_ptr<model, model_release>;

#endif
