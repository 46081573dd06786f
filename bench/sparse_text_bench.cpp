// The sparse text reader and writer, on one thread and on several,
// against their floors, side by side in one run, in bytes of text per
// second.
//
// The file is SPARSE_TEXT_FILE, by default ../shared/data/debtext.train.txt
// from where the benchmark runs (41978 instances of package descriptions,
// 13 MB).  The floors are one bare streaming pass over the same bytes:
// fread of the file in chunks of the reader's size, and fwrite of the
// written text's bytes in chunks of the writer's size, into a scratch file
// in the temporary folder (TMPDIR).  The file system cache holds the file after the first pass, so
// the figures are those of a warm cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/sparse_text_owner.h"
#include "files/sparse_text_reader.h"

namespace {

std::string input_file()
{
	const char *name = getenv("SPARSE_TEXT_FILE");
	return name && *name ? name : "../shared/data/debtext.train.txt";
}

// The size of a file in bytes (0 when it cannot be read).
int64_t file_size(const std::string &name)
{
	std::error_code error;
	const auto size = std::filesystem::file_size(name, error);
	return error ? 0 : (int64_t)size;
}

// A file for the writers in the temporary folder, named after the
// process, removed at the end of the run.
struct scratch_path {
	const std::string path = (std::filesystem::temp_directory_path() /
	                          ("sparse_text_bench_" + std::to_string(getpid()) + ".txt"))
	                                 .string();
	~scratch_path()
	{
		std::error_code error;
		std::filesystem::remove(path, error);
	}
};

const char *output_path()
{
	static const scratch_path file;
	return file.path.c_str();
}

// The instances of the input file, read once.
class input_instances {
public:
	input_instances()
	{
		char message[SPARSE_TEXT_MESSAGE_SIZE];
		ok_ = read_sparse_text(input_file().c_str(), 0, INT64_MAX, -1, text_.get(), message,
		                       sizeof message) == 0;
	}

	bool ok() const { return ok_; }
	const sparse_text &text() const { return text_.text(); }

private:
	sparse_text_owner text_;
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
	if (instances().ok())
		return true;
	state.SkipWithError(("cannot read " + input_file() + " (set SPARSE_TEXT_FILE)").c_str());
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

// The reader on state.range(0) threads; on one, read_sparse_text itself.
void BM_read_sparse_text(benchmark::State &state)
{
	if (!have_input(state))
		return;
	const int threads = (int)state.range(0);
	for (auto _ : state) {
		sparse_text_owner text;
		char message[SPARSE_TEXT_MESSAGE_SIZE];
		const int status =
			threads == 1
				? read_sparse_text(input_file().c_str(), 0, INT64_MAX, -1,
		                                   text.get(), message, sizeof message)
				: read_sparse_text_parallel(input_file().c_str(), -1, threads,
		                                            text.get(), message, sizeof message);
		if (status != 0) {
			state.SkipWithError(message);
			return;
		}
		benchmark::DoNotOptimize(text.text().value);
	}
	count_bytes(state, file_size(input_file()));
}

void write_instances(benchmark::State &state, int threads)
{
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	const sparse_text &text = instances().text();
	const int status =
		threads == 1 ? write_sparse_text(output_path(), &text, message, sizeof message)
			     : write_sparse_text_parallel(output_path(), &text, threads, message,
	                                                  sizeof message);
	if (status != 0)
		state.SkipWithError(message);
}
// The least a writer of the same text does: its bytes through one buffer.
void BM_write_floor(benchmark::State &state)
{
	if (!have_input(state))
		return;
	write_instances(state, 1);
	const int64_t bytes = file_size(output_path());
	std::vector<char> buffer(sparse_text_chunk, '1');
	for (auto _ : state) {
		FILE *fp = fopen(output_path(), "wb");
		for (int64_t left = bytes; left > 0; left -= (int64_t)buffer.size())
			fwrite(buffer.data(), 1, (size_t)std::min<int64_t>(left, buffer.size()),
			       fp);
		fclose(fp);
	}
	count_bytes(state, bytes);
}

// The writer on state.range(0) threads; on one, write_sparse_text itself.
void BM_write_sparse_text(benchmark::State &state)
{
	if (!have_input(state))
		return;
	for (auto _ : state)
		write_instances(state, (int)state.range(0));
	count_bytes(state, file_size(output_path()));
}

// Each benchmark of the reader and the writer on 1, 2, 4 and 8 threads,
// timed by the clock on the wall.
void on_threads(benchmark::internal::Benchmark *b)
{
	b->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_read_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_sparse_text)->Apply(on_threads);
BENCHMARK(BM_write_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_sparse_text)->Apply(on_threads);

} // namespace

BENCHMARK_MAIN();
