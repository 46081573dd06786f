// Data files in the sparse text format for the command-line tools: read
// one byte range after another, so that a tool can stream a file it need
// not hold (prediction) and show how far the reading has come, and the
// library's rows of feature nodes built from what a range held.
#ifndef TOOLS_DATA_FILE_H
#define TOOLS_DATA_FILE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/sparse_text.h"
#include "linear.h"

// The bytes of one range: small enough to keep a range's arrays beside the
// rows, large enough that opening the file again for each costs nothing.
constexpr int64_t data_range_bytes = (int64_t)16 << 20;

// Receives the instances of each range in file order.
using range_consumer = std::function<void(const sparse_text &text)>;

// Reads file_name range after range (a file that is not regular, a pipe,
// in one range) and hands each range's instances to consume.  With
// show_progress, a file of more than one range on a terminal gets a
// progress line on the standard error stream.  False, with the reader's
// message (no "Error: " and no newline), when a range cannot be read.
bool read_data_file(const char *file_name, bool show_progress, const range_consumer &consume,
                    std::string &message);

// Rows of feature nodes in one block: row r is nodes[start[r]] up to its
// terminator, and start ends with nodes.size().
struct row_block {
	std::vector<feature_node> nodes;
	std::vector<size_t> start{0};

	size_t rows() const { return start.size() - 1; }
	void clear()
	{
		nodes.clear();
		start.assign(1, 0);
	}
};

// How instances become rows: the features kept, and the bias node that
// ends every row when bias >= 0.
struct row_shape {
	int max_feature; // larger indices are left out: features a model never had
	double bias;
	int bias_index;
};

// Appends the instances of text to block as rows of that shape.
void append_rows(const sparse_text &text, const row_shape &shape, row_block &block);

#endif
