// Fuzz target for the sparse text reader.  Any input must either be
// refused with a message or give well-formed compressed rows (indices
// positive, ascending and within max_index, values finite and non-zero);
// the same answer, message included, must come from a small chunk size,
// from the input read as three byte ranges and from it read on three
// threads; and the rows written out, on one thread or on two, must give
// the same file and read back to the same bits.  A violated expectation
// aborts, which the fuzzer reports like a crash.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/sparse_text.h"
#include "files/sparse_text_reader.h"
#include "files/sparse_text_writer.h"
#include "fuzz_support.h"

namespace {

// A read's answer, owned: the compressed rows or the message.
struct answer {
	bool ok = false;
	std::string message;
	std::vector<int> y;
	std::vector<size_t> row_start{0};
	std::vector<int> index;
	std::vector<uint64_t> value_bits;
	int max_index = 0;

	void append(const sparse_text &text)
	{
		const size_t offset = index.size();
		y.insert(y.end(), text.y, text.y + text.l);
		for (size_t i = 1; i <= text.l; i++)
			row_start.push_back(offset + text.row_start[i]);
		index.insert(index.end(), text.index, text.index + text.row_start[text.l]);
		for (size_t k = 0; k < text.row_start[text.l]; k++) {
			uint64_t bits;
			memcpy(&bits, &text.value[k], sizeof bits);
			value_bits.push_back(bits);
		}
		max_index = std::max(max_index, text.max_index);
	}

	bool same_rows(const answer &other) const
	{
		return y == other.y && row_start == other.row_start && index == other.index &&
		       value_bits == other.value_bits;
	}
	bool operator==(const answer &other) const
	{
		return ok == other.ok && message == other.message && same_rows(other) &&
		       max_index == other.max_index;
	}
};

void expect_well_formed(const sparse_text &text)
{
	expect(text.row_start[0] == 0);
	for (size_t i = 0; i < text.l; i++) {
		expect(text.row_start[i] <= text.row_start[i + 1]);
		int previous = 0;
		for (size_t k = text.row_start[i]; k < text.row_start[i + 1]; k++) {
			expect(text.index[k] > previous && text.index[k] <= text.max_index);
			expect(std::isfinite(text.value[k]) && text.value[k] != 0);
			previous = text.index[k];
		}
	}
}

// Reads the ranges [cuts[0], cuts[1]), [cuts[1], cuts[2]), ... as one
// answer: the rows of all, or the message of the first that fails.
answer read_ranges(const char *path, const std::vector<int64_t> &cuts, int nr_feature, size_t chunk)
{
	answer joined;
	for (size_t r = 0; r + 1 < cuts.size(); r++) {
		sparse_text text;
		char message[SPARSE_TEXT_MESSAGE_SIZE];
		if (read_sparse_text_in_chunks(path, cuts[r], cuts[r + 1], nr_feature, &text,
		                               message, sizeof message, chunk) != 0) {
			expect(text.l == 0 && !text.y && !text.row_start && !text.index &&
			       !text.value);
			answer failed;
			failed.message = message;
			return failed;
		}
		expect_well_formed(text);
		joined.append(text);
		free_sparse_text_content(&text);
	}
	joined.ok = true;
	return joined;
}

// Reads the whole file on threads, in ranges of at least chunk bytes.
answer read_on_threads(const char *path, int threads, size_t chunk)
{
	sparse_text text;
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	answer a;
	if (read_sparse_text_parallel_in_chunks(path, -1, threads, &text, message, sizeof message,
	                                        chunk) != 0) {
		a.message = message;
		return a;
	}
	a.append(text);
	free_sparse_text_content(&text);
	a.ok = true;
	return a;
}

// The 64-bit FNV-1a hash, from which the chunk size and the cuts are
// drawn, so that each input is read the same way every time.
uint64_t fnv1a(const uint8_t *data, size_t size)
{
	uint64_t h = 14695981039346656037u;
	for (size_t i = 0; i < size; i++)
		h = (h ^ data[i]) * 1099511628211u;
	return h;
}

// Writes the rows of an answer, on one thread and on two in pieces of
// piece entries, which must give the same file, and reads them back.
answer write_and_read(const answer &a, const scratch_file &file, const scratch_file &other,
                      size_t piece)
{
	std::vector<int> y = a.y;
	std::vector<size_t> row_start = a.row_start;
	std::vector<int> index = a.index;
	std::vector<double> value(a.value_bits.size());
	for (size_t k = 0; k < value.size(); k++)
		memcpy(&value[k], &a.value_bits[k], sizeof(double));
	const sparse_text text{y.size(),     y.data(),     row_start.data(),
	                       index.data(), value.data(), a.max_index};
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	expect(write_sparse_text(file.path(), &text, message, sizeof message) == 0);
	expect(write_sparse_text_parallel_in_pieces(other.path(), &text, 2, message, sizeof message,
	                                            piece) == 0);
	expect(other.read() == file.read());
	return read_ranges(file.path(), {0, INT64_MAX}, -1, sparse_text_chunk);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const scratch_file input, copy, parallel_copy;
	input.write(data, size);
	const answer whole = read_ranges(input.path(), {0, INT64_MAX}, -1, sparse_text_chunk);

	const uint64_t h = fnv1a(data, size);
	const int64_t a = (int64_t)(h % (size + 1));
	const int64_t b = a + (int64_t)((h >> 24) % (size + 1 - (size_t)a));
	const size_t chunk = 1 + (size_t)(h >> 48) % 16;
	expect(read_ranges(input.path(), {0, INT64_MAX}, -1, chunk) == whole);
	expect(read_ranges(input.path(), {0, a, b, INT64_MAX}, -1, chunk) == whole);
	expect(read_on_threads(input.path(), 3, chunk) == whole);
	if (!whole.ok)
		return 0;

	// The largest index is the narrowest feature count that reads.
	expect(read_ranges(input.path(), {0, INT64_MAX}, whole.max_index, chunk) == whole);
	if (whole.max_index > 0) {
		const answer narrower =
			read_ranges(input.path(), {0, INT64_MAX}, whole.max_index - 1, chunk);
		expect(!narrower.ok &&
		       narrower.message.find("is above the number of features given") !=
		               std::string::npos);
	}

	// Zero values are not written, so the largest index may shrink.
	const answer again = write_and_read(whole, copy, parallel_copy, chunk);
	expect(again.ok && again.same_rows(whole) && again.max_index <= whole.max_index);
	return 0;
}
