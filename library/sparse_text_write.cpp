// The sparse text writer: instances in compressed-row form written line
// by line through a buffer of one chunk.
//
// Values are written by std::to_chars in its shortest form, the shortest
// text that reads back to the same double, so that a written file reads
// back bit for bit; like the reader, it never consults the locale.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sparse_text.h"
#include "sparse_text_message.h"
#include "sparse_text_reader.h"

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

// Text appended to a file through a buffer; every write leaves room for
// the longest line element.
class output_buffer {
public:
	// The longest element: a space, an index, a colon and a value
	// ("-2.2250738585072014e-308" has 24 characters).
	static constexpr size_t longest_element = 48;

	// buffer: at least longest_element characters, kept for the writes.
	output_buffer(FILE *fp, std::vector<char> &buffer) : fp_(fp), buffer_(buffer) {}

	void integer(int value) { end_ = std::to_chars(end_, buffer_end(), value).ptr; }
	void real(double value) { end_ = std::to_chars(end_, buffer_end(), value).ptr; }
	void put(char c) { *end_++ = c; }

	// Writes the buffer out when it has no room left for another element.
	void make_room()
	{
		if (buffer_end() - end_ < (ptrdiff_t)longest_element)
			flush();
	}

	void flush()
	{
		fwrite(buffer_.data(), 1, (size_t)(end_ - buffer_.data()), fp_);
		end_ = buffer_.data();
	}

private:
	char *buffer_end() { return buffer_.data() + buffer_.size(); }

	FILE *fp_;
	std::vector<char> &buffer_;
	char *end_ = buffer_.data();
};

void write_instances(FILE *fp, std::vector<char> &buffer, const sparse_text &text)
{
	output_buffer out(fp, buffer);
	for (size_t i = 0; i < text.l; i++) {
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
	out.flush();
}

} // namespace

int write_sparse_text(const char *file_name, const sparse_text *text, char *message,
                      size_t message_size)
{
	try {
		const std::string wrong = check_instances(*text);
		if (!wrong.empty()) {
			compose_message(message, message_size, "cannot write ", file_name,
			                ": " + wrong);
			return -1;
		}
		// Allocated first, so that nothing after the file's opening throws.
		std::vector<char> buffer(sparse_text_chunk + output_buffer::longest_element);
		FILE *fp = fopen(file_name, "wb");
		if (!fp) {
			compose_message(message, message_size, "cannot write ", file_name,
			                std::string(": ") + strerror(errno));
			return -1;
		}
		write_instances(fp, buffer, *text);
		const bool output_error = ferror(fp) != 0;
		const int error = errno;
		if (fclose(fp) != 0 || output_error) {
			compose_message(message, message_size, "cannot write ", file_name,
			                std::string(": ") + strerror(output_error ? error : errno));
			return -1;
		}
		return 0;
	} catch (const std::bad_alloc &) {
		compose_message(message, message_size, "not enough memory to write ", file_name,
		                "");
		return -1;
	}
}
