// The one-machine counterpart of linear-fit-mpi for its benchmark: reads a
// sparse text file whole, trains with the parallel engine on N threads
// (bias 1, C 1, the type's default tolerance) and writes the model file,
// and prints the seconds of the read and of the training.
//   fit_text_threads TYPE THREADS FILE MODEL_FILE
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "linear.h"
#include "model_file.h"
#include "model_ptr.h"
#include "solver_defaults.h"
#include "sparse_text.h"
#include "text_problem.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void print_nothing(const char *) {}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 5) {
		fputs("usage: fit_text_threads TYPE THREADS FILE MODEL_FILE\n", stderr);
		return 1;
	}
	const int type = atoi(argv[1]), threads = atoi(argv[2]);
	const auto start = std::chrono::steady_clock::now();
	sparse_text text{};
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	if (read_sparse_text(argv[3], 0, INT64_MAX, -1, &text, message, sizeof message) != 0) {
		fprintf(stderr, "%s\n", message);
		return 1;
	}
	text_problem rows;
	build_text_problem(text, text.max_index, 1, rows);
	free_sparse_text_content(&text);
	const double read = seconds_since(start);

	const auto train_start = std::chrono::steady_clock::now();
	parameter param{type, default_tolerance(type), 1, 0, nullptr, nullptr};
	set_print_string_function(&print_nothing);
	const model_ptr m(train_parallel(&rows.prob, &param, 1, threads));
	const double train = seconds_since(train_start);
	if (const model_file_fault fault = write_model_file(argv[4], *m)) {
		fputs(fault.message.c_str(), stderr);
		return 1;
	}
	fprintf(stderr, "read %.3f s, train %.3f s\n", read, train);
	return 0;
}
