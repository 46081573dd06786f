// The model text file for C++ hosts that report its faults in their own
// way.  save_model and load_model are these two functions with the faults
// reported as the library reports them: the two faults of a file's words
// (an unknown solver type name, an unknown key word) on the standard error
// stream, every other fault silently.
#ifndef MODEL_FILE_H
#define MODEL_FILE_H

#include <string>

#include "linear.h"
#include "model_ptr.h"

// Why a model file was not written or read; no fault when message is
// empty.  The message is one line ending in "\n": for the two faults that
// load_model reports, its own text; for the others a text that names the
// file and, for a malformed file, what in it was wrong.
struct model_file_fault {
	std::string message;
	bool reported_by_load_model = false;

	explicit operator bool() const { return !message.empty(); }
};

// Writes m as save_model does, replacing the file whole or not at all;
// the fault when it is not written (a solver type without a name, a file
// that cannot be written, with the reason).
model_file_fault write_model_file(const char *file_name, const model &m);

// Reads a model as load_model does: the model, or null with the fault.
// Throws std::bad_alloc when the memory runs out.
model_ptr read_model_file(const char *file_name, model_file_fault &fault);

#endif
