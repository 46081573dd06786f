// Conversion between a trained model and the six-field structure that
// carries it through MATLAB: "Parameters", "nr_class", "nr_feature",
// "bias", "Label" and "w".
#ifndef LINEAR_MODEL_MATLAB_H
#define LINEAR_MODEL_MATLAB_H

#include "linear.h"
#include "mex.h"
#include "model_ptr.h"

// Stores the structure of model_ as plhs[0]; returns a message or null.
const char *model_to_matlab_structure(mxArray *plhs[], const model *model_);

// Fills the caller's record from the first element of matlab_struct.
// Returns null, or a constant message when the structure is not one that
// model_to_matlab_structure could have made; the record, and what it holds
// when the arrays of the model cannot be allocated (std::bad_alloc), can
// then still be released with free_and_destroy_model.
const char *matlab_matrix_to_model(model *model_, const mxArray *matlab_struct);

// The two conversions for the entries, which refuse the call (refusal)
// with the conversion's message when it fails: the structure of model_
// as plhs[0], and the model of the structure.
void write_model_structure(mxArray *plhs[], const model *model_);
model_ptr read_model_structure(const mxArray *matlab_struct);

#endif
