// The sparse text writer with a piece size of the caller's choice, so that
// tests can write a small file as many pieces; write_sparse_text_parallel
// cuts the instances into pieces of about sparse_text_piece_entries
// entries, about a megabyte of text: the least work worth a thread.  With
// stop (not null) a write polls it between pieces: a stopped write throws
// cancelled, having closed the file.
#ifndef SPARSE_TEXT_WRITER_H
#define SPARSE_TEXT_WRITER_H

#include <cstddef>

#include "engine/parallel_for.h"
#include "engine/stop_flag.h"
#include "files/sparse_text.h"

constexpr size_t sparse_text_piece_entries = min_block_entries;

int write_sparse_text_parallel_in_pieces(const char *file_name, const sparse_text *text,
                                         int threads, char *message, size_t message_size,
                                         size_t piece_entries, stop_flag *stop = nullptr);

#endif
