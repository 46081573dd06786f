// The sparse text reader on several threads: the file cut into byte
// ranges of about equal size, each read on a thread of a pool owned by the
// call, and the rows joined in file order.  Every line lies in exactly one
// range and the first malformed line lies in the first range that fails,
// so the answer is that of one read of the whole file, message included.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include "engine/thread_pool.h"
#include "files/sparse_text.h"
#include "files/sparse_text_message.h"
#include "files/sparse_text_owner.h"
#include "files/sparse_text_reader.h"

namespace {

// The size of the file in bytes; -1 when it cannot be had.
int64_t file_size(const char *file_name)
{
	std::error_code error;
	const auto size = std::filesystem::file_size(file_name, error);
	return error ? -1 : (int64_t)size;
}

// The answer of one range, released with it.
struct part {
	sparse_text_owner rows;
	int status = 0;
	std::vector<char> message;

	explicit part(size_t message_size) : message(std::max<size_t>(message_size, 1), '\0') {}
};

size_t entries(const sparse_text &text) { return text.row_start[text.l]; }

// Where range r of `ranges` about equal ones starts; range `ranges` starts
// beyond the file, so that the last one ends with it.
int64_t cut(int64_t size, int ranges, int r)
{
	return r == ranges ? INT64_MAX : size / ranges * r + std::min<int64_t>(r, size % ranges);
}

// The parts' rows one after the other, each part copied into its place on
// a thread of the pool.
void join(const std::vector<std::unique_ptr<part>> &parts, thread_pool &pool, sparse_text &text)
{
	std::vector<size_t> first_row(parts.size() + 1, 0), first_entry(parts.size() + 1, 0);
	int max_index = 0;
	for (size_t r = 0; r < parts.size(); r++) {
		const sparse_text &p = parts[r]->rows.text();
		first_row[r + 1] = first_row[r] + p.l;
		first_entry[r + 1] = first_entry[r] + entries(p);
		max_index = std::max(max_index, p.max_index);
	}
	const size_t l = first_row.back(), nonzeros = first_entry.back();
	sparse_text_owner joined({l, (int *)malloc(std::max<size_t>(l, 1) * sizeof(int)),
	                          (size_t *)malloc((l + 1) * sizeof(size_t)),
	                          (int *)malloc(std::max<size_t>(nonzeros, 1) * sizeof(int)),
	                          (double *)malloc(std::max<size_t>(nonzeros, 1) * sizeof(double)),
	                          max_index});
	const sparse_text &out = joined.text();
	if (!out.y || !out.row_start || !out.index || !out.value)
		throw std::bad_alloc();
	out.row_start[0] = 0;
	pool.for_each((int)parts.size(), [&](int r) {
		const sparse_text &p = parts[(size_t)r]->rows.text();
		const size_t i0 = first_row[(size_t)r], k0 = first_entry[(size_t)r];
		std::copy(p.y, p.y + p.l, out.y + i0);
		for (size_t i = 1; i <= p.l; i++)
			out.row_start[i0 + i] = k0 + p.row_start[i]; // past the rows before
		std::copy(p.index, p.index + entries(p), out.index + k0);
		std::copy(p.value, p.value + entries(p), out.value + k0);
	});
	text = joined.release();
}

// Reads the ranges of a file of `size` bytes on a pool of their number;
// false, with the message of the first range that failed, when one did.
bool read_ranges(const char *file_name, int64_t size, int ranges, int nr_feature,
                 size_t chunk_bytes, sparse_text &text, char *message, size_t message_size,
                 stop_flag *stop)
{
	std::vector<std::unique_ptr<part>> parts;
	for (int r = 0; r < ranges; r++)
		parts.push_back(std::make_unique<part>(message_size));
	thread_pool pool(ranges, stop);
	pool.for_each(ranges, [&](int r) {
		part &p = *parts[(size_t)r];
		p.status = read_sparse_text_in_chunks(
			file_name, cut(size, ranges, r), cut(size, ranges, r + 1), nr_feature,
			p.rows.get(), p.message.data(), message_size, chunk_bytes, stop);
	});
	for (const auto &p : parts)
		if (p->status != 0) {
			std::copy(p->message.begin(), p->message.begin() + (ptrdiff_t)message_size,
			          message);
			return false;
		}
	join(parts, pool, text);
	return true;
}

} // namespace

int read_sparse_text_parallel_in_chunks(const char *file_name, int nr_feature, int threads,
                                        sparse_text *text, char *message, size_t message_size,
                                        size_t chunk_bytes, stop_flag *stop)
{
	*text = sparse_text{};
	try { // sizing the file takes its name as a path, allocated
		const int64_t size = file_size(file_name);
		// Ranges shorter than a chunk would cost more in threads than they
		// save; a file that cannot be sized gets the serial read's message.
		const int64_t chunk = (int64_t)std::max<size_t>(chunk_bytes, 1);
		const int ranges = (int)std::min<int64_t>(std::max(threads, 1), size / chunk + 1);
		if (size < 0 || ranges == 1)
			return read_sparse_text_in_chunks(file_name, 0, INT64_MAX, nr_feature, text,
			                                  message, message_size, chunk_bytes, stop);
		return read_ranges(file_name, size, ranges, nr_feature, chunk_bytes, *text, message,
		                   message_size, stop)
		               ? 0
		               : -1;
	} catch (const cancelled &) {
		throw;
	} catch (const std::bad_alloc &) {
		compose_message(message, message_size, "not enough memory to read ", file_name, "");
	} catch (const std::exception &) {
		compose_message(message, message_size, "cannot start the threads to read ",
		                file_name, "");
	}
	return -1;
}

int read_sparse_text_parallel(const char *file_name, int nr_feature, int threads, sparse_text *text,
                              char *message, size_t message_size)
{
	return read_sparse_text_parallel_in_chunks(file_name, nr_feature, threads, text, message,
	                                           message_size, sparse_text_chunk);
}
