// A file that is replaced whole or not at all.  Its text goes to a
// temporary in the file's own folder, which is synced and then renamed
// over the file, so that a failure, a crash or a signal leaves the file as
// it was (or absent) and two writers at once leave one of their files
// whole.  What is not a regular file (a device, a FIFO), and a name under
// /dev or /proc (/dev/stdout), is written directly, as a stream of bytes
// has nothing to replace.
#ifndef REPLACED_FILE_H
#define REPLACED_FILE_H

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <utility>

#include "files/file_ptr.h"

class replaced_file {
public:
	// Opens the temporary, or the file itself when it is no regular file;
	// is_open() tells, with errno set when it is not.
	explicit replaced_file(const char *file_name);
	// Writes to an open stream directly, which commit closes; a null
	// stream is not open.
	explicit replaced_file(file_ptr stream) : fp_(std::move(stream)) {}
	// Removes the temporary of a file that was not committed.
	~replaced_file();
	replaced_file(const replaced_file &) = delete;
	replaced_file &operator=(const replaced_file &) = delete;

	bool is_open() const { return fp_ != nullptr; }
	FILE *get() const { return fp_.get(); }

	// Ends the writing: true when everything reached the disk and the
	// temporary took the file's place; false, with errno set and the
	// temporary removed, when anything failed.
	bool commit();

private:
	void open_temporary(bool keep_mode, mode_t mode);
	void discard();

	std::string temporary_; // empty when the file is written directly
	std::string target_;
	file_ptr fp_;
};

// For a program whose handlers of SIGINT and SIGTERM remove the
// temporary before it ends: from this call on, the name of each temporary
// is kept, from before it is created until after it is renamed or
// removed, where temporary_being_written finds it.  Such a program writes
// one file at a time.
void keep_temporary_names();

// The name of the temporary being written, or null; safe to call in a
// signal handler, for unlink(2).
const char *temporary_being_written();

#endif
