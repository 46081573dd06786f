// The sparse text reader: the lines of a byte range of a file, streamed
// through a buffer of one chunk (or of the longest line, when longer), as
// instances in compressed-row form.
//
// Numbers are read with std::from_chars, which never consults the locale,
// so a process under a locale with a decimal comma still reads "0.5".
// The arrays grow by realloc as lines come, and the file is never held
// whole.  Line numbers are needed only for a message, so the lines before
// the range are counted only when there is one to write.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/types.h>
#include <type_traits>
#include <vector>

#include "files/file_ptr.h"
#include "files/sparse_text.h"
#include "files/sparse_text_message.h"
#include "files/sparse_text_reader.h"

namespace {

// An array of the malloc family that grows as elements are appended, to
// be handed over to the caller as it is.
template <class T> class growing_array {
	static_assert(std::is_trivially_copyable<T>::value, "elements are moved by realloc");

public:
	growing_array() = default;
	~growing_array() { free(data_); }
	growing_array(const growing_array &) = delete;
	growing_array &operator=(const growing_array &) = delete;

	void push_back(T element)
	{
		if (size_ == capacity_)
			grow();
		data_[size_++] = element;
	}
	size_t size() const { return size_; }
	T *release()
	{
		T *data = data_;
		data_ = nullptr;
		size_ = capacity_ = 0;
		return data;
	}

private:
	void grow()
	{
		const size_t capacity = capacity_ ? 2 * capacity_ : 1024;
		if (capacity > SIZE_MAX / sizeof(T) / 2)
			throw std::bad_alloc();
		T *data = (T *)realloc(data_, capacity * sizeof(T));
		if (!data)
			throw std::bad_alloc();
		data_ = data;
		capacity_ = capacity;
	}

	T *data_ = nullptr;
	size_t size_ = 0;
	size_t capacity_ = 0;
};

// The instances read so far.
struct instances {
	growing_array<int> y;
	growing_array<size_t> row_start;
	growing_array<int> index;
	growing_array<double> value;
	int max_index = 0;

	instances() { row_start.push_back(0); }

	void hand_over(sparse_text &text)
	{
		text.l = y.size();
		text.max_index = max_index;
		text.y = y.release();
		text.row_start = row_start.release();
		text.index = index.release();
		text.value = value.release();
	}
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char *skip_blanks(const char *p, const char *end)
{
	while (p != end && is_blank(*p))
		p++;
	return p;
}

const char *token_end(const char *p, const char *end)
{
	while (p != end && !is_blank(*p))
		p++;
	return p;
}

// A token as a message quotes it: printable, and not too long.
std::string quoted(const char *p, const char *end)
{
	const size_t longest = 40;
	std::string text = "\"";
	for (const char *c = p; c != end && c != p + longest; c++)
		text += *c >= ' ' && *c <= '~' ? *c : '?';
	if (end - p > (ptrdiff_t)longest)
		text += "...";
	return text + "\"";
}

// std::from_chars reads no leading '+', which the format allows before a
// number (but not before another sign).
const char *after_plus(const char *p, const char *end)
{
	return end - p >= 2 && *p == '+' && *(p + 1) != '-' && *(p + 1) != '+' ? p + 1 : p;
}

// The largest index that leaves the bias feature a number of its own, as
// features_fit (problem_limits.h) requires.
const int64_t largest_index = INT32_MAX - 1;

// The number that the digits from p on spell, capped at largest_index + 1
// so that it cannot overflow; p moves to the first byte that is no digit.
int64_t read_digits(const char *&p, const char *end)
{
	int64_t number = 0;
	for (; p != end && is_digit(*p); p++)
		number = std::min(10 * number + (*p - '0'), largest_index + 1);
	return number;
}

// Parses lines into instances; a line fails, with what_was_wrong set, at
// its first token that is malformed or out of place.
class line_parser {
public:
	line_parser(int nr_feature, instances &out) : nr_feature_(nr_feature), out_(out) {}

	// Parses the line [p, end), its comment included; a line that holds no
	// token is no instance.
	bool parse(const char *p, const char *end)
	{
		if (const void *hash = memchr(p, '#', (size_t)(end - p)))
			end = (const char *)hash;
		p = skip_blanks(p, end);
		if (p == end)
			return true;
		const char *label_end = token_end(p, end);
		int label;
		if (!parse_label(p, label_end, label))
			return false;
		out_.y.push_back(label);
		int64_t previous = 0;
		for (p = skip_blanks(label_end, end); p != end; p = skip_blanks(p, end))
			if (!parse_feature(p, end, previous))
				return false;
		out_.row_start.push_back(out_.index.size());
		return true;
	}

	const std::string &what_was_wrong() const { return what_; }

private:
	bool parse_label(const char *p, const char *end, int &label)
	{
		const char *start = after_plus(p, end);
		const auto as_int = std::from_chars(start, end, label);
		if (as_int.ec == std::errc() && as_int.ptr == end)
			return true;
		// A label may be written as a number of integral value: "2.0".
		double value;
		const auto as_double = std::from_chars(start, end, value);
		if (as_double.ec != std::errc() || as_double.ptr != end || !std::isfinite(value) ||
		    value != std::trunc(value))
			return fail("label " + quoted(p, end) + " is not an integer");
		if (value < INT32_MIN || value > INT32_MAX)
			return fail("label " + quoted(p, end) +
			            " is beyond the 32-bit integer range");
		label = (int)value;
		return true;
	}

	// Reads "index:value" at p into the instance and moves p past it.
	bool parse_feature(const char *&p, const char *end, int64_t &previous)
	{
		return well_formed_feature(p, end, previous) || checked_feature(p, end, previous);
	}

	// The common case in one pass over the token: the index's digits up
	// to the colon, then the value up to a blank or the end of the line.
	// False, with nothing stored and p where it was, for any token that
	// is not a well-formed feature; checked_feature then says what is
	// wrong with it.
	bool well_formed_feature(const char *&p, const char *end, int64_t &previous)
	{
		const char *q = p;
		const int64_t index = read_digits(q, end);
		if (q == end || *q != ':' || index == 0 || index > largest_index ||
		    index <= previous || (nr_feature_ >= 0 && index > nr_feature_))
			return false;
		// A number holds no blank, so the value read up to the end of the
		// line stops where the token does.
		double value;
		const auto number = std::from_chars(after_plus(q + 1, end), end, value);
		if (number.ec != std::errc() || (number.ptr != end && !is_blank(*number.ptr)) ||
		    !std::isfinite(value))
			return false;
		store(index, value, previous);
		p = number.ptr;
		return true;
	}

	// Reads the token at p as well_formed_feature's fallback: each rule in
	// turn, so that a malformed token gets the message of its first fault.
	bool checked_feature(const char *&p, const char *end, int64_t &previous)
	{
		const char *const start = p;
		const char *const last = token_end(p, end);
		const char *colon = (const char *)memchr(p, ':', (size_t)(last - p));
		if (!colon)
			return fail("missing colon in " + quoted(start, last));
		const int64_t index = read_digits(p, colon);
		if (p != colon)
			return fail("index " + quoted(start, colon) + " is not a positive integer");
		if (index > largest_index)
			return fail("index " + quoted(start, colon) +
			            " is beyond the largest index " +
			            std::to_string(largest_index));
		if (index == 0)
			return fail("index " + quoted(start, colon) + " is not a positive integer");
		double value;
		const auto number = std::from_chars(after_plus(colon + 1, last), last, value);
		if (number.ec == std::errc::result_out_of_range && number.ptr == last)
			return fail("value " + quoted(colon + 1, last) +
			            " is out of the range of double");
		if (number.ec != std::errc() || number.ptr != last)
			return fail("value " + quoted(colon + 1, last) + " does not parse");
		if (!std::isfinite(value))
			return fail("value " + quoted(colon + 1, last) + " is not a finite number");
		if (index <= previous)
			return fail("indices not ascending: " + std::to_string(index) + " after " +
			            std::to_string(previous));
		if (nr_feature_ >= 0 && index > nr_feature_)
			return fail("index " + std::to_string(index) +
			            " is above the number of features given, " +
			            std::to_string(nr_feature_));
		store(index, value, previous);
		p = last;
		return true;
	}

	// Zero values are dropped; their indices still count towards max_index.
	void store(int64_t index, double value, int64_t &previous)
	{
		previous = index;
		out_.max_index = std::max(out_.max_index, (int)index);
		if (value != 0) {
			out_.index.push_back((int)index);
			out_.value.push_back(value);
		}
	}

	bool fail(std::string what)
	{
		what_ = std::move(what);
		return false;
	}

	int nr_feature_;
	instances &out_;
	std::string what_;
};

// The lines of a file from a given offset on, through a buffer that holds
// one chunk, or the line being read when that is longer; polls stop
// before every chunk.
class line_stream {
public:
	line_stream(FILE *fp, size_t chunk_bytes, stop_flag *stop)
		: fp_(fp), buffer_(std::max<size_t>(chunk_bytes, 1)), stop_(stop)
	{}

	// Starts at the first line that begins at or after offset: the line
	// through byte offset - 1 belongs to the range before.  False when the
	// file cannot be positioned.
	bool start(int64_t offset)
	{
		if (offset == 0)
			return true;
		if (fseeko(fp_, (off_t)(offset - 1), SEEK_SET) != 0)
			return false;
		buffer_offset_ = offset - 1;
		const char *begin, *end;
		next(begin, end);
		return true;
	}

	// The next line, without its newline; false at the end of the file or
	// on a read error (see failed).
	bool next(const char *&begin, const char *&end)
	{
		size_t searched = position_;
		for (;;) {
			if (const void *newline =
			            memchr(&buffer_[searched], '\n', filled_ - searched)) {
				begin = &buffer_[position_];
				end = (const char *)newline;
				position_ = (size_t)(end - buffer_.data()) + 1;
				return true;
			}
			searched = filled_;
			if (at_end_) {
				if (position_ == filled_ || failed())
					return false;
				begin = &buffer_[position_];
				end = buffer_.data() + filled_;
				position_ = filled_;
				return true;
			}
			searched -= position_;
			refill();
		}
	}

	// The file offset of the line that next returns, if any.
	int64_t offset() const { return buffer_offset_ + (int64_t)position_; }
	bool failed() const { return ferror(fp_) != 0; }

private:
	// Moves the unread part to the front and reads a chunk after it,
	// growing the buffer when a single line fills it.
	void refill()
	{
		poll_stop(stop_);
		std::memmove(buffer_.data(), &buffer_[position_], filled_ - position_);
		buffer_offset_ += (int64_t)position_;
		filled_ -= position_;
		position_ = 0;
		if (filled_ == buffer_.size())
			buffer_.resize(2 * buffer_.size());
		const size_t read = fread(&buffer_[filled_], 1, buffer_.size() - filled_, fp_);
		filled_ += read;
		at_end_ = read == 0;
	}

	FILE *fp_;
	std::vector<char> buffer_;
	int64_t buffer_offset_ = 0; // the file offset of buffer_[0]
	size_t position_ = 0;       // the first byte not yet returned
	size_t filled_ = 0;         // the bytes of buffer_ that hold the file
	bool at_end_ = false;
	stop_flag *stop_;
};

// The newlines in the first `bytes` bytes of the file, or -1 when they
// cannot be read.
int64_t count_newlines(FILE *fp, int64_t bytes, size_t chunk_bytes)
{
	if (fseeko(fp, 0, SEEK_SET) != 0)
		return -1;
	std::vector<char> buffer(std::max<size_t>(chunk_bytes, 1));
	int64_t count = 0;
	while (bytes > 0) {
		const size_t wanted = (size_t)std::min<int64_t>(bytes, (int64_t)buffer.size());
		const size_t read = fread(buffer.data(), 1, wanted, fp);
		if (read == 0)
			return -1;
		count += std::count(buffer.data(), buffer.data() + read, '\n');
		bytes -= (int64_t)read;
	}
	return count;
}

std::string error_text() { return strerror(errno); }

class range_reader {
public:
	range_reader(const char *file_name, char *message, size_t message_size, size_t chunk_bytes,
	             stop_flag *stop)
		: file_name_(file_name), message_(message), message_size_(message_size),
		  chunk_bytes_(chunk_bytes), stop_(stop)
	{}

	bool read(int64_t begin, int64_t end, int nr_feature, sparse_text &text)
	{
		if (begin < 0 || end < 0)
			return fail("", ": a byte range cannot start or end before the file");
		const file_ptr fp(fopen(file_name_, "rb"));
		if (!fp)
			return fail("cannot open ", ": " + error_text());
		line_stream lines(fp.get(), chunk_bytes_, stop_);
		if (!lines.start(begin))
			return fail("cannot read ", ": " + error_text());
		const int64_t first_line = lines.offset();
		instances out;
		line_parser parser(nr_feature, out);
		int64_t line_number = 0; // within the range
		const char *line, *line_end;
		while (lines.offset() < end && lines.next(line, line_end)) {
			line_number++;
			if (!parser.parse(line, line_end))
				return fail_at_line(fp.get(), first_line, line_number,
				                    parser.what_was_wrong());
		}
		if (lines.failed())
			return fail("cannot read ", ": " + error_text());
		out.hand_over(text);
		return true;
	}

private:
	bool fail(const std::string &before, const std::string &after)
	{
		compose_message(message_, message_size_, before, file_name_, after);
		return false;
	}

	bool fail_at_line(FILE *fp, int64_t first_line, int64_t line_number,
	                  const std::string &what)
	{
		const int64_t before =
			first_line == 0 ? 0 : count_newlines(fp, first_line, chunk_bytes_);
		if (before < 0)
			return fail("", ", line " + std::to_string(line_number) +
			                        " of the range: " + what);
		return fail("", ":" + std::to_string(before + line_number) + ": " + what);
	}

	const char *file_name_;
	char *message_;
	size_t message_size_;
	size_t chunk_bytes_;
	stop_flag *stop_;
};

} // namespace

int read_sparse_text_in_chunks(const char *file_name, int64_t begin, int64_t end, int nr_feature,
                               sparse_text *text, char *message, size_t message_size,
                               size_t chunk_bytes, stop_flag *stop)
{
	*text = sparse_text{};
	range_reader reader(file_name, message, message_size, chunk_bytes, stop);
	try {
		return reader.read(begin, end, nr_feature, *text) ? 0 : -1;
	} catch (const std::bad_alloc &) {
		compose_message(message, message_size, "not enough memory to read ", file_name, "");
		return -1;
	}
}

int read_sparse_text(const char *file_name, int64_t begin, int64_t end, int nr_feature,
                     sparse_text *text, char *message, size_t message_size)
{
	return read_sparse_text_in_chunks(file_name, begin, end, nr_feature, text, message,
	                                  message_size, sparse_text_chunk);
}

void free_sparse_text_content(sparse_text *text)
{
	free(text->y);
	free(text->row_start);
	free(text->index);
	free(text->value);
	*text = sparse_text{};
}
