// Writes the seed corpus of the load_model fuzz target: one model file per
// solver type and shape, each written by save_model.
// Usage: write_seeds DIRECTORY
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "linear.h"

namespace {

// Builds small models in memory, without training, and saves each one under its own number. The
// table in main gives the shapes; write_seed turns a shape into a zeroed model whose pointers lead
// into its own locals, and weights_for sizes the weight array to match. The first save that fails
// ends the run with status 1, and files already written stay.
struct seed {
	int solver_type;
	std::vector<int> label;
	int nr_feature;
	double bias;
};

// The weights cycle through values that exercise every form of "%.16g".
std::vector<double> weights_for(const seed &s)
{
	const double values[] = {0.5,
	                         -0.25,
	                         1,
	                         1.0 / 3,
	                         -1e-05,
	                         2.5e+20,
	                         0,
	                         -0.0,
	                         123456789,
	                         4.9e-324,
	                         1.7976931348623157e308,
	                         INFINITY,
	                         NAN};
	const size_t count_of_values = sizeof values / sizeof values[0];
	// A bias that is not negative adds a weight row, and two classes share one column except under
	// MCSVM_CS: {MCSVM_CS, {4, 9}, 2, 1} gives R = 3, K = 2 and six weights.
	const size_t R = (size_t)s.nr_feature + (s.bias >= 0 ? 1 : 0);
	const size_t K = s.label.size() == 2 && s.solver_type != MCSVM_CS ? 1 : s.label.size();
	std::vector<double> w(R * K);
	// The seed with 13 features and one column takes each of the 13 values once; larger arrays
	// start over.
	for (size_t i = 0; i < w.size(); i++)
		w[i] = values[i % count_of_values];
	return w;
}

bool write_seed(const std::string &path, seed s)
{
	std::vector<double> w = weights_for(s);
	model m{};
	m.param.solver_type = s.solver_type;
	m.nr_class = (int)s.label.size();
	m.nr_feature = s.nr_feature;
	m.bias = s.bias;
	// Without labels K is 0, so both arrays are empty and the model carries null for each.
	m.label = s.label.empty() ? nullptr : s.label.data();
	m.w = w.empty() ? nullptr : w.data();
	return save_model(path.c_str(), &m) == 0;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2) {
		fprintf(stderr, "Usage: write_seeds DIRECTORY\n");
		return 2;
	}
	const seed seeds[] = {
		{L2R_LR, {1, -1}, 3, -1},
		{L2R_L2LOSS_SVC_DUAL, {2, 7}, 4, 1},
		{L2R_L2LOSS_SVC, {3, 1, 2}, 2, 0.5},
		{L2R_L1LOSS_SVC_DUAL, {5}, 3, -1},
		{MCSVM_CS, {4, 9}, 2, 1},
		{MCSVM_CS, {1, 2, 3, 4}, 3, -1},
		{L1R_L2LOSS_SVC, {-3, 8}, 13, -1},
		{L1R_LR, {6, 0, -6}, 5, 2},
		{L2R_LR, {}, 2, -1},
	};
	int number = 0;
	for (const seed &s : seeds) {
		const std::string path = std::string(argv[1]) + "/seed_" + std::to_string(number++);
		if (!write_seed(path, s)) {
			fprintf(stderr, "write_seeds: cannot write %s\n", path.c_str());
			return 1;
		}
	}
	return 0;
}
