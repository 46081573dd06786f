// The sparse text reader and writer, on one thread and on several,
// against their floors, side by side in one run, in bytes of text per
// second.
//
// The file is SPARSE_TEXT_FILE, by default ../shared/data/debtext.train.txt
// from where the benchmark runs (41978 instances of package descriptions,
// 13 MB).  The floors are one bare streaming pass over the same bytes:
// fread of the file in chunks of the reader's size, and fwrite of the
// written text's bytes in chunks of the writer's size, into a scratch file
// in TMPDIR.  The file system cache holds the file after the first pass, so
// the figures are those of a warm cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sparse_text.h"
#include "sparse_text_reader.h"

namespace {

std::string input_file()
{
	const char *name = getenv("SPARSE_TEXT_FILE");
	return name && *name ? name : "../shared/data/debtext.train.txt";
}

// The size of a file in bytes, or -1 when it cannot be read.
int64_t file_size(const std::string &name)
{
	FILE *fp = fopen(name.c_str(), "rb");
	if (!fp)
		return -1;
	const int64_t size = fseeko(fp, 0, SEEK_END) == 0 ? (int64_t)ftello(fp) : -1;
	fclose(fp);
	return size;
}

// A scratch file for the writers, removed at the end of the run.
class scratch_file {
public:
	scratch_file()
	{
		const char *dir = getenv("TMPDIR");
		path_ = std::string(dir && *dir ? dir : "/tmp") + "/sparse_text_bench_XXXXXX";
		const int fd = mkstemp(&path_[0]);
		if (fd < 0)
			path_.clear();
		else
			close(fd);
	}
	~scratch_file()
	{
		if (!path_.empty())
			unlink(path_.c_str());
	}
	scratch_file(const scratch_file &) = delete;
	scratch_file &operator=(const scratch_file &) = delete;

	const char *path() const { return path_.c_str(); }

private:
	std::string path_;
};

const scratch_file &output_file()
{
	static const scratch_file file;
	return file;
}

// The instances of the input file, read once.
class input_instances {
public:
	input_instances()
	{
		char message[SPARSE_TEXT_MESSAGE_SIZE];
		ok_ = read_sparse_text(input_file().c_str(), 0, INT64_MAX, -1, &text_, message,
		                       sizeof message) == 0;
	}
	~input_instances() { free_sparse_text_content(&text_); }
	input_instances(const input_instances &) = delete;
	input_instances &operator=(const input_instances &) = delete;

	bool ok() const { return ok_; }
	const sparse_text &text() const { return text_; }

private:
	sparse_text text_{};
	bool ok_ = false;
};

const input_instances &instances()
{
	static const input_instances read;
	return read;
}

// Skips the benchmark with a message when the input cannot be read.
bool have_input(benchmark::State &state)
{
	if (instances().ok() && output_file().path()[0])
		return true;
	state.SkipWithError(("cannot read " + input_file() +
	                     " or make a scratch file (set SPARSE_TEXT_FILE and TMPDIR)")
	                            .c_str());
	return false;
}

void count_bytes(benchmark::State &state, int64_t bytes)
{
	state.SetBytesProcessed(state.iterations() * bytes);
	state.counters["instances"] = (double)instances().text().l;
	state.counters["nonzeros"] = (double)instances().text().row_start[instances().text().l];
}

// The least a reader of the file does: every byte through one buffer.
void BM_read_floor(benchmark::State &state)
{
	if (!have_input(state))
		return;
	std::vector<char> buffer(sparse_text_chunk);
	for (auto _ : state) {
		FILE *fp = fopen(input_file().c_str(), "rb");
		while (fread(buffer.data(), 1, buffer.size(), fp) == buffer.size())
			benchmark::DoNotOptimize(buffer.data());
		fclose(fp);
	}
	count_bytes(state, file_size(input_file()));
}

void BM_read_sparse_text(benchmark::State &state)
{
	if (!have_input(state))
		return;
	for (auto _ : state) {
		sparse_text text;
		char message[SPARSE_TEXT_MESSAGE_SIZE];
		if (read_sparse_text(input_file().c_str(), 0, INT64_MAX, -1, &text, message,
		                     sizeof message) != 0) {
			state.SkipWithError(message);
			return;
		}
		benchmark::DoNotOptimize(text.value);
		free_sparse_text_content(&text);
	}
	count_bytes(state, file_size(input_file()));
}

// The reader on state.range(0) threads.
void BM_read_sparse_text_parallel(benchmark::State &state)
{
	if (!have_input(state))
		return;
	for (auto _ : state) {
		sparse_text text;
		char message[SPARSE_TEXT_MESSAGE_SIZE];
		if (read_sparse_text_parallel(input_file().c_str(), -1, (int)state.range(0), &text,
		                              message, sizeof message) != 0) {
			state.SkipWithError(message);
			return;
		}
		benchmark::DoNotOptimize(text.value);
		free_sparse_text_content(&text);
	}
	count_bytes(state, file_size(input_file()));
}

void write_instances(benchmark::State &state)
{
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	if (write_sparse_text(output_file().path(), &instances().text(), message, sizeof message) !=
	    0)
		state.SkipWithError(message);
}

// The least a writer of the same text does: its bytes through one buffer.
void BM_write_floor(benchmark::State &state)
{
	if (!have_input(state))
		return;
	write_instances(state);
	const int64_t bytes = file_size(output_file().path());
	std::vector<char> buffer(sparse_text_chunk, '1');
	for (auto _ : state) {
		FILE *fp = fopen(output_file().path(), "wb");
		for (int64_t left = bytes; left > 0; left -= (int64_t)buffer.size())
			fwrite(buffer.data(), 1, (size_t)std::min<int64_t>(left, buffer.size()),
			       fp);
		fclose(fp);
	}
	count_bytes(state, bytes);
}

void BM_write_sparse_text(benchmark::State &state)
{
	if (!have_input(state))
		return;
	for (auto _ : state)
		write_instances(state);
	count_bytes(state, file_size(output_file().path()));
}

// The writer on state.range(0) threads.
void BM_write_sparse_text_parallel(benchmark::State &state)
{
	if (!have_input(state))
		return;
	for (auto _ : state) {
		char message[SPARSE_TEXT_MESSAGE_SIZE];
		if (write_sparse_text_parallel(output_file().path(), &instances().text(),
		                               (int)state.range(0), message, sizeof message) != 0) {
			state.SkipWithError(message);
			return;
		}
	}
	count_bytes(state, file_size(output_file().path()));
}

BENCHMARK(BM_read_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_sparse_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_sparse_text_parallel)
	->Arg(2)
	->Arg(4)
	->Arg(8)
	->UseRealTime()
	->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_sparse_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_sparse_text_parallel)
	->Arg(2)
	->Arg(4)
	->Arg(8)
	->UseRealTime()
	->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
