// The sparse text writer: instances in compressed-row form written line
// by line through a buffer of one chunk, or, on several threads, made into
// text a piece of instances a thread and written out piece by piece.
//
// Values are written by std::to_chars in its shortest form, the shortest
// text that reads back to the same double, so that a written file reads
// back bit for bit; like the reader, it never consults the locale.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "engine/thread_pool.h"
#include "files/replaced_file.h"
#include "files/sparse_text.h"
#include "files/sparse_text_message.h"
#include "files/sparse_text_reader.h"
#include "files/sparse_text_writer.h"

namespace {

// What makes the instances unwritable as a file the reader takes, or an
// empty text.
std::string check_instances(const sparse_text &text)
{
	for (size_t i = 0; i < text.l; i++) {
		const std::string row = "instance " + std::to_string(i + 1);
		if (text.row_start[i + 1] < text.row_start[i])
			return row + " ends before it starts";
		int previous = 0;
		for (size_t k = text.row_start[i]; k < text.row_start[i + 1]; k++) {
			if (text.index[k] <= previous)
				return row + " has an index " + std::to_string(text.index[k]) +
				       (previous == 0 ? " that is not positive"
				                      : " not above the one before");
			if (!std::isfinite(text.value[k]))
				return row + " has a value that is not a finite number";
			previous = text.index[k];
		}
	}
	return "";
}

// Text appended through a buffer; every write leaves room for the longest
// line element.  The text goes to a file whenever the buffer fills, or,
// without a file, stays in the buffer, which grows to hold it.
class output_buffer {
public:
	// The longest element: a space, an index, a colon and a value
	// ("-2.2250738585072014e-308" has 24 characters).
	static constexpr size_t longest_element = 48;

	// fp: the file, or null; buffer: at least longest_element characters,
	// kept for the writes.
	output_buffer(FILE *fp, std::vector<char> &buffer) : fp_(fp), buffer_(buffer) {}

	void integer(int value) { end_ = std::to_chars(end_, buffer_end(), value).ptr; }
	void real(double value) { end_ = std::to_chars(end_, buffer_end(), value).ptr; }
	void put(char c) { *end_++ = c; }

	// Writes the buffer out, or grows it, when it has no room left for
	// another element.
	void make_room()
	{
		if (buffer_end() - end_ >= (ptrdiff_t)longest_element)
			return;
		if (fp_) {
			flush();
		} else {
			const size_t used = size();
			buffer_.resize(2 * buffer_.size());
			end_ = buffer_.data() + used;
		}
	}

	// The characters of the text that the buffer holds.
	size_t size() const { return (size_t)(end_ - buffer_.data()); }

	void flush()
	{
		fwrite(buffer_.data(), 1, size(), fp_);
		end_ = buffer_.data();
	}

private:
	char *buffer_end() { return buffer_.data() + buffer_.size(); }

	FILE *fp_;
	std::vector<char> &buffer_;
	char *end_ = buffer_.data();
};

// The text of instances first to last - 1.
void write_instances(output_buffer &out, const sparse_text &text, size_t first, size_t last)
{
	for (size_t i = first; i < last; i++) {
		out.make_room();
		out.integer(text.y[i]);
		for (size_t k = text.row_start[i]; k < text.row_start[i + 1]; k++) {
			if (text.value[k] == 0)
				continue;
			out.make_room();
			out.put(' ');
			out.integer(text.index[k]);
			out.put(':');
			out.real(text.value[k]);
		}
		out.put('\n');
	}
}

// The instances cut, in order, into pieces of about piece_entries entries
// (an instance counting one more for its label); an instance with more is
// a piece of its own.  piece[p] is the first instance of piece p.
std::vector<size_t> cut_pieces(const sparse_text &text, size_t piece_entries)
{
	std::vector<size_t> piece{0};
	size_t entries = 0;
	for (size_t i = 0; i < text.l; i++) {
		if (entries >= piece_entries) {
			piece.push_back(i);
			entries = 0;
		}
		entries += text.row_start[i + 1] - text.row_start[i] + 1;
	}
	piece.push_back(text.l);
	return piece;
}

// Writes the pieces in rounds of one a thread: each thread makes the text
// of its piece in a buffer of its own, and the buffers are written out in
// order.
void write_pieces(FILE *fp, const sparse_text &text, const std::vector<size_t> &piece,
                  thread_pool &pool, std::vector<std::vector<char>> &buffers, stop_flag *stop)
{
	const size_t threads = buffers.size(), pieces = piece.size() - 1;
	std::vector<size_t> sizes(threads);
	for (size_t first = 0; first < pieces; first += threads) {
		poll_stop(stop);
		const size_t round = std::min(threads, pieces - first);
		pool.for_each((int)round, [&](int t) {
			output_buffer out(nullptr, buffers[(size_t)t]);
			write_instances(out, text, piece[first + (size_t)t],
			                piece[first + (size_t)t + 1]);
			sizes[(size_t)t] = out.size();
		});
		for (size_t t = 0; t < round; t++)
			fwrite(buffers[t].data(), 1, sizes[t], fp);
	}
}

// Writes the checked instances, cut into pieces, to file_name, on the
// threads of pool when it has more than one, replacing the file whole or
// not at all; false with errno set when the file cannot be written.
bool write_file(const char *file_name, const sparse_text &text, const std::vector<size_t> &piece,
                thread_pool &pool, stop_flag *stop)
{
	const bool parallel = pool.threads() > 1;
	// Allocated first, so that once the file is open only a piece longer
	// than its buffer can throw (in its growth).
	std::vector<std::vector<char>> buffers(
		parallel ? (size_t)pool.threads() : 1,
		std::vector<char>(sparse_text_chunk + output_buffer::longest_element));
	replaced_file file(file_name);
	if (!file.is_open())
		return false;
	if (parallel) {
		write_pieces(file.get(), text, piece, pool, buffers, stop);
	} else {
		output_buffer out(file.get(), buffers[0]);
		for (size_t p = 0; p + 1 < piece.size(); p++) {
			poll_stop(stop);
			write_instances(out, text, piece[p], piece[p + 1]);
		}
		out.flush();
	}
	return file.commit();
}

} // namespace

int write_sparse_text_parallel_in_pieces(const char *file_name, const sparse_text *text,
                                         int threads, char *message, size_t message_size,
                                         size_t piece_entries, stop_flag *stop)
{
	try {
		const std::string wrong = check_instances(*text);
		if (!wrong.empty()) {
			compose_message(message, message_size, "cannot write ", file_name,
			                ": " + wrong);
			return -1;
		}
		// The pieces are also the points where a stopped write ends.
		const std::vector<size_t> piece = cut_pieces(*text, piece_entries);
		// A thread a piece at the most; the threads start before the file
		// opens, so that a failure to start them leaves no file.
		thread_pool pool(
			(int)std::min<size_t>((size_t)std::max(threads, 1), piece.size() - 1),
			stop);
		if (!write_file(file_name, *text, piece, pool, stop)) {
			compose_message(message, message_size, "cannot write ", file_name,
			                std::string(": ") + strerror(errno));
			return -1;
		}
		return 0;
	} catch (const cancelled &) {
		throw;
	} catch (const std::bad_alloc &) {
		compose_message(message, message_size, "not enough memory to write ", file_name,
		                "");
	} catch (const std::exception &) {
		compose_message(message, message_size, "cannot start the threads to write ",
		                file_name, "");
	}
	return -1;
}

int write_sparse_text_parallel(const char *file_name, const sparse_text *text, int threads,
                               char *message, size_t message_size)
{
	return write_sparse_text_parallel_in_pieces(file_name, text, threads, message, message_size,
	                                            sparse_text_piece_entries);
}

int write_sparse_text(const char *file_name, const sparse_text *text, char *message,
                      size_t message_size)
{
	return write_sparse_text_parallel(file_name, text, 1, message, message_size);
}
