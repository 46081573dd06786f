// The one owner of a FILE* in the library and its hosts: the stream is
// closed when the owner goes, and close_written ends a stream that was
// written, saying whether all of it reached the file.
#ifndef FILE_PTR_H
#define FILE_PTR_H

#include <cerrno>
#include <cstdio>
#include <memory>

struct file_closer {
	void operator()(FILE *fp) const { fclose(fp); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// Closes fp; true when no write failed and the close succeeded.  On
// failure errno is that of the close when the close failed, else that of
// the write that failed.
inline bool close_written(file_ptr &fp)
{
	const bool output_error = ferror(fp.get()) != 0;
	const int error = errno;
	if (fclose(fp.release()) != 0)
		return false;
	errno = error;
	return !output_error;
}

#endif
