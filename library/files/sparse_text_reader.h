// The sparse text readers with a chunk size of the caller's choice, so
// that tests can make lines straddle chunks; read_sparse_text reads in
// chunks of sparse_text_chunk bytes.  A line longer than a chunk grows
// the buffer to hold it.  With stop (not null) a read polls it between
// chunks: a stopped read throws cancelled, having released what it held.
#ifndef SPARSE_TEXT_READER_H
#define SPARSE_TEXT_READER_H

#include <cstddef>
#include <cstdint>

#include "engine/stop_flag.h"
#include "files/sparse_text.h"

constexpr size_t sparse_text_chunk = (size_t)1 << 20;

int read_sparse_text_in_chunks(const char *file_name, int64_t begin, int64_t end, int nr_feature,
                               sparse_text *text, char *message, size_t message_size,
                               size_t chunk_bytes, stop_flag *stop = nullptr);

// read_sparse_text_parallel with a chunk size of the caller's choice,
// which is also the least length of a range, so that tests can read a
// small file as many ranges.
int read_sparse_text_parallel_in_chunks(const char *file_name, int nr_feature, int threads,
                                        sparse_text *text, char *message, size_t message_size,
                                        size_t chunk_bytes, stop_flag *stop = nullptr);

#endif
