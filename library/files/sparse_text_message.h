// The messages of the sparse text reader and writer, which name a file
// and must fit the caller's buffer.
#ifndef SPARSE_TEXT_MESSAGE_H
#define SPARSE_TEXT_MESSAGE_H

#include <cstddef>
#include <string>

// Writes before + file_name + after into message[size].  When the whole
// does not fit, the start of the file name gives way (marked "..."), so
// that what was wrong is kept; only a buffer too small for that cuts the
// end.
void compose_message(char *message, size_t size, const std::string &before, const char *file_name,
                     const std::string &after);

#endif
