#include "mpi_part.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "files/sparse_text_owner.h"
#include "fit_mpi_options.h"
#include "problem_limits.h"

job::job()
{
	MPI_Comm_rank(MPI_COMM_WORLD, &rank);
	MPI_Comm_size(MPI_COMM_WORLD, &size);
}

namespace {

// Prints the fault that process sender sends.
void print_fault_of(int sender)
{
	MPI_Status status;
	MPI_Probe(sender, 0, MPI_COMM_WORLD, &status);
	int length;
	MPI_Get_count(&status, MPI_CHAR, &length);
	std::string fault((size_t)length, '\0');
	MPI_Recv(&fault[0], length, MPI_CHAR, sender, 0, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
	fprintf(stderr, "Error: %s\n", fault.c_str());
}

} // namespace

bool job::failed(const std::string &fault) const
{
	int first = fault.empty() ? size : rank;
	MPI_Allreduce(MPI_IN_PLACE, &first, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
	if (first == size)
		return false;
	if (first == 0 && rank == 0)
		fprintf(stderr, "Error: %s\n", fault.c_str());
	else if (rank == first)
		MPI_Send(fault.c_str(), (int)fault.size(), MPI_CHAR, 0, 0, MPI_COMM_WORLD);
	else if (rank == 0)
		print_fault_of(first);
	return true;
}
std::vector<int> first_appearance(const int *y, size_t l)
{
	std::vector<int> labels;
	std::unordered_set<int> seen;
	for (size_t i = 0; i < l; i++)
		if (seen.insert(y[i]).second)
			labels.push_back(y[i]);
	return labels;
}

namespace {

// Reads lines [begin, end) of file into text; the reader's message, or
// empty.
std::string read_lines(const std::string &file, int64_t begin, int64_t end, sparse_text &text)
{
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	if (read_sparse_text(file.c_str(), begin, end, -1, &text, message, sizeof message) != 0)
		return message;
	if (!instances_fit(text.l))
		return file + ": more instances in one process's part than 32-bit indices can hold";
	return "";
}

// The byte size of file as process 0 finds it, for every process; -1
// when process 0 cannot find it, whose fault then says why.
int64_t shared_file_size(const job &processes, const std::string &file, std::string &fault)
{
	int64_t size = -1;
	if (processes.rank == 0) {
		struct stat st;
		if (stat(file.c_str(), &st) != 0)
			fault = "cannot open " + file + ": " + strerror(errno);
		else
			size = (int64_t)st.st_size;
	}
	MPI_Bcast(&size, 1, MPI_INT64_T, 0, MPI_COMM_WORLD);
	return size;
}

// Reads this process's part: its own file of the pattern, or its share of
// the bytes of the one file, [s r / P, s (r + 1) / P) for size s, the last
// share open to the end; the reader takes the lines that begin in it.
std::string read_part(const job &processes, const std::string &training_file, sparse_text &text)
{
	if (is_file_pattern(training_file))
		return read_lines(part_file_name(training_file, processes.rank), 0, INT64_MAX,
		                  text);
	std::string fault;
	const int64_t size = shared_file_size(processes, training_file, fault);
	if (size < 0)
		return fault;
	const auto share_start = [&](int r) {
		const int64_t P = processes.size;
		return size / P * r + size % P * r / P; // s r / P without overflow
	};
	const int r = processes.rank;
	const int64_t end = r + 1 == processes.size ? INT64_MAX : share_start(r + 1);
	return read_lines(training_file, share_start(r), end, text);
}

// The labels of the whole data in order of first appearance in file
// order: process 0's, then those new in process 1's part, and so on.
std::vector<int> gather_labels(const job &processes, const sparse_text &part)
{
	const std::vector<int> own = first_appearance(part.y, part.l);
	std::vector<int> counts(processes.size), starts(processes.size);
	const int count = (int)own.size();
	MPI_Allgather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, MPI_COMM_WORLD);
	int64_t total = 0;
	for (int p = 0; p < processes.size; p++) {
		starts[p] = (int)std::min<int64_t>(total, INT_MAX);
		total += counts[p];
	}
	if (total > INT_MAX)
		throw std::length_error(
			"more distinct labels over the parts than 32-bit indices hold");
	std::vector<int> every((size_t)total);
	MPI_Allgatherv(own.data(), count, MPI_INT, every.data(), counts.data(), starts.data(),
	               MPI_INT, MPI_COMM_WORLD);
	return first_appearance(every.data(), every.size());
}

// The weight entries that name a class of the whole data.  The library
// warns of the others from every process; the warning is process 0's to
// give, and leaving them out changes no cost.
void keep_known_weights(const std::vector<int> &labels, training_options &options)
{
	std::vector<int> weight_label;
	std::vector<double> weight;
	for (size_t i = 0; i < options.weight_label.size(); i++)
		if (std::find(labels.begin(), labels.end(), options.weight_label[i]) !=
		    labels.end()) {
			weight_label.push_back(options.weight_label[i]);
			weight.push_back(options.weight[i]);
		}
	options.weight_label = std::move(weight_label);
	options.weight = std::move(weight);
}

// The rows of text with the bias node (max_index + 1, bias) when bias >= 0,
// as the problem of part.
void build_rows(const sparse_text &text, int max_index, double bias, training_part &part)
{
	append_rows(text, {INT_MAX, bias, max_index + 1}, part.rows);
	std::vector<feature_node *> x(text.l);
	for (size_t i = 0; i < text.l; i++)
		x[i] = &part.rows.nodes[part.rows.start[i]];
	const int n = bias >= 0 ? max_index + 1 : max_index;
	part.instances =
		problem_owner(std::vector<int>(text.y, text.y + text.l), std::move(x), n, bias);
}

} // namespace

bool read_training_part(const job &processes, const std::string &training_file,
                        training_options &options, training_part &part)
{
	sparse_text_owner text;
	std::string fault = read_part(processes, training_file, *text.get());
	if (processes.failed(fault))
		return false;

	int max_index = text.text().max_index;
	MPI_Allreduce(MPI_IN_PLACE, &max_index, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
	if (!features_fit((size_t)max_index)) {
		if (processes.rank == 0)
			fprintf(stderr,
			        "Error: %s has more features than 32-bit indices can hold\n",
			        training_file.c_str());
		return false;
	}
	try {
		part.labels = gather_labels(processes, text.text());
		build_rows(text.text(), max_index, options.bias, part);
	} catch (const std::exception &e) {
		fault = e.what();
	}
	if (processes.failed(fault))
		return false;
	if (processes.rank != 0)
		keep_known_weights(part.labels, options);
	return true;
}
