/* The sparse text format of learning data: one instance a line,
 *
 *     label index:value index:value ...
 *
 * with an integer label and 1-based feature indices in strictly
 * ascending order.  The reader and the writer exchange the instances in
 * compressed-row form.
 *
 * What the reader takes, beyond that grammar:
 * - Tokens are separated by runs of spaces, tabs, carriage returns,
 *   vertical tabs and form feeds, so leading and trailing blanks and
 *   Windows line ends ("\r\n") are read as plain line ends.
 * - Everything from a '#' to the end of its line is a comment.  A line
 *   that holds nothing else, or only blanks, is no instance and is
 *   skipped (it still counts in line numbers).
 * - The last line needs no final newline.
 * - A label is an integer in the 32-bit range, written as an integer or as
 *   a number of integral value ("+1", "-1", "3", "2.0"); "1.5" is refused.
 * - A value is a decimal number, read in the "C" locale whatever the
 *   process's locale is, with an optional sign ("+" included) and
 *   exponent.  Infinities, NaN and texts beyond the range of double are
 *   refused; a text too small for any double reads as zero.
 * - Zero values are dropped (their indices still have to ascend, and still
 *   count towards max_index), so every stored value is non-zero.
 * The first malformed line stops the read, which answers with no
 * instances and a message "FILE:LINE: what was wrong", LINE counted from
 * the start of the file.
 *
 * The writer writes every label and index as an integer and every value
 * as the shortest text that reads back to the same double, bit for bit;
 * zeros, of either sign, are left out. */
#ifndef SPARSE_TEXT_H
#define SPARSE_TEXT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Instances in compressed-row form.  Arrays from read_sparse_text are
 * allocated with the malloc family and released by
 * free_sparse_text_content. */
struct sparse_text {
	size_t l;          /* number of instances */
	int *y;            /* label of each instance (size l) */
	size_t *row_start; /* instance i holds entries row_start[i] to row_start[i + 1] - 1
	                      (size l + 1, row_start[0] = 0) */
	int *index;        /* 1-based feature index of each entry (size row_start[l]) */
	double *value;     /* value of each entry (size row_start[l]) */
	int max_index;     /* the largest index in the lines read, 0 when none */
};

/* Room for a message of the reader or the writer: a longer one keeps its
 * end and loses the start of the file name. */
#define SPARSE_TEXT_MESSAGE_SIZE 1024

/* Reads the lines of file_name whose first byte lies in the byte range
 * [begin, end), so that reading [0, a), [a, b) and [b, INT64_MAX) reads
 * every line once; 0 and INT64_MAX read the whole file.  The file is
 * streamed in chunks and never held whole.  With nr_feature >= 0 an index
 * above it is an error; a negative nr_feature sets no limit.  Returns 0
 * and fills *text, or returns -1 with *text empty (no arrays) and the
 * message in message[message_size]. */
int read_sparse_text(const char *file_name, int64_t begin, int64_t end, int nr_feature,
                     struct sparse_text *text, char *message, size_t message_size);

/* Reads the whole of file_name as read_sparse_text(file_name, 0,
 * INT64_MAX, ...) does, with the same answer bit for bit and the same
 * message, on up to `threads` threads (fewer for a file of few megabytes):
 * the file is cut into byte ranges of about equal size, read side by side
 * and joined in file order.  The joined rows and each range's rows are
 * held together for a moment. */
int read_sparse_text_parallel(const char *file_name, int nr_feature, int threads,
                              struct sparse_text *text, char *message, size_t message_size);

/* Writes the instances of text (its max_index is not used) to file_name.
 * Every row's indices must be positive and ascending and every value
 * finite; a text that breaks this is refused before anything is written.
 * Returns 0, or -1 with the message in message[message_size]. */
int write_sparse_text(const char *file_name, const struct sparse_text *text, char *message,
                      size_t message_size);

/* write_sparse_text on up to `threads` threads, with the same file byte for
 * byte and the same messages: the instances are cut into pieces of about a
 * megabyte of text, made into text a piece a thread and written out in
 * order, so the text of one piece a thread is held at a time. */
int write_sparse_text_parallel(const char *file_name, const struct sparse_text *text, int threads,
                               char *message, size_t message_size);

/* Releases the arrays of text and leaves it empty. */
void free_sparse_text_content(struct sparse_text *text);

#ifdef __cplusplus
}
#endif

#endif /* SPARSE_TEXT_H */
