#include "data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "files/sparse_text_owner.h"
#include "problem_limits.h"

namespace {

// The size of a regular file; 0 for anything else (a pipe is read in
// one range) and for a file that cannot be inspected (its reading gives
// the message).
int64_t regular_file_size(const char *file_name)
{
	struct stat status;
	if (stat(file_name, &status) != 0 || !S_ISREG(status.st_mode))
		return 0;
	return (int64_t)status.st_size;
}

// The line on the standard error stream that says how much of a file has
// been read; silent unless asked for, on a terminal, for a file of more
// than one range.
class progress_line {
public:
	progress_line(const char *file_name, int64_t size, bool asked)
		: file_name_(file_name), size_(size),
		  shown_(asked && size > data_range_bytes && isatty(STDERR_FILENO))
	{}
	~progress_line()
	{
		if (shown_)
			fputc('\n', stderr);
	}
	progress_line(const progress_line &) = delete;
	progress_line &operator=(const progress_line &) = delete;

	void show(int64_t done) const
	{
		if (shown_)
			fprintf(stderr, "\rreading %s: %d%%", file_name_,
			        (int)(100 * std::min(done, size_) / size_));
	}

private:
	const char *file_name_;
	int64_t size_;
	bool shown_;
};

} // namespace

bool read_data_file(const char *file_name, bool show_progress, const range_consumer &consume,
                    std::string &message)
{
	const int64_t size = regular_file_size(file_name);
	const progress_line progress(file_name, size, show_progress);
	char text_message[SPARSE_TEXT_MESSAGE_SIZE];
	// The last range reaches past any end, so that nothing a file holds
	// beyond its size at the start is left unread.
	for (int64_t begin = 0;; begin += data_range_bytes) {
		const bool last = size - begin <= data_range_bytes;
		const int64_t end = last ? INT64_MAX : begin + data_range_bytes;
		sparse_text_owner range;
		if (read_sparse_text(file_name, begin, end, -1, range.get(), text_message,
		                     sizeof text_message) != 0) {
			message = text_message;
			return false;
		}
		consume(range.text());
		progress.show(end);
		if (last)
			return true;
	}
}

void append_rows(const sparse_text &text, const row_shape &shape, row_block &block)
{
	size_t nodes;
	if (row_block_nodes(text.row_start[text.l], text.l, shape.bias, nodes))
		block.nodes.reserve(block.nodes.size() + nodes);
	for (size_t i = 0; i < text.l; i++) {
		for (size_t e = text.row_start[i]; e < text.row_start[i + 1]; e++)
			if (text.index[e] <= shape.max_feature)
				block.nodes.push_back({text.index[e], text.value[e]});
		if (shape.bias >= 0)
			block.nodes.push_back({shape.bias_index, shape.bias});
		block.nodes.push_back({-1, 0});
		block.start.push_back(block.nodes.size());
	}
}
