// Trains one solver type on a training set in the sparse text format (one
// instance a line, "label index:value ..." with 1-based ascending indices)
// and prints the size of the set, the wall time of train, and a hash of
// the weights and of the progress text, so that two builds can be compared
// on the same data.
//   train_text_file FILE SOLVER_TYPE [C]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "linear.h"
#include "model_shape.h"
#include "problem_owner.h"
#include "solver_defaults.h"

namespace {

// The rows of the file, all in one node block.
struct text_problem {
	std::vector<feature_node> nodes;
	problem_owner instances;

	const problem &prob() const { return instances.prob(); }
};

// Reads every line that holds a label; false when the file cannot be opened.
bool read_problem(const char *file_name, text_problem &t)
{
	std::ifstream in(file_name);
	if (!in)
		return false;
	int n = 0;
	std::vector<int> y;
	std::vector<size_t> start; // first node of each row
	for (std::string line; std::getline(in, line);) {
		const char *p = line.c_str();
		char *end;
		const int label = (int)strtol(p, &end, 10);
		if (end == p)
			continue; // a blank line
		y.push_back(label);
		start.push_back(t.nodes.size());
		for (p = end;;) {
			const long index = strtol(p, &end, 10);
			if (end == p || *end != ':')
				break;
			const double value = strtod(end + 1, &end);
			t.nodes.push_back({(int)index, value});
			n = std::max(n, (int)index);
			p = end;
		}
		t.nodes.push_back({-1, 0});
	}
	std::vector<feature_node *> x;
	for (size_t s : start)
		x.push_back(t.nodes.data() + s);
	t.instances = problem_owner(std::move(y), std::move(x), n, -1);
	return true;
}

// The 64-bit FNV-1a hash of size bytes, printed as 16 hexadecimal digits.
unsigned long long fnv1a(const void *data, size_t size)
{
	uint64_t h = 14695981039346656037u;
	for (size_t i = 0; i < size; i++)
		h = (h ^ ((const unsigned char *)data)[i]) * 1099511628211u;
	return (unsigned long long)h;
}

std::string progress;
void keep(const char *s) { progress += s; }

} // namespace

int main(int argc, char **argv)
{
	if (argc < 3) {
		fprintf(stderr, "usage: %s FILE SOLVER_TYPE [C]\n", argv[0]);
		return 2;
	}
	text_problem t;
	if (!read_problem(argv[1], t)) {
		fprintf(stderr, "cannot read %s\n", argv[1]);
		return 1;
	}
	parameter param{};
	param.solver_type = atoi(argv[2]);
	param.C = argc > 3 ? atof(argv[3]) : 1;
	param.eps = default_tolerance(param.solver_type);
	if (const char *error = check_parameter(&t.prob(), &param)) {
		fprintf(stderr, "%s\n", error);
		return 1;
	}

	set_print_string_function(keep);
	srand(1);
	const auto begin = std::chrono::steady_clock::now();
	model *m = train(&t.prob(), &param);
	const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - begin;

	const size_t weights = weight_count(m->nr_feature, m->bias, m->nr_class, param.solver_type);
	printf("%d instances, %d features, %zu non-zeros, %d classes, solver %d: train %.3f s, "
	       "weights %016llx, progress %016llx\n",
	       t.prob().l, t.prob().n, t.nodes.size() - (size_t)t.prob().l, m->nr_class,
	       param.solver_type, seconds.count(), fnv1a(m->w, weights * sizeof(double)),
	       fnv1a(progress.data(), progress.size()));
	free_and_destroy_model(&m);
	return 0;
}
