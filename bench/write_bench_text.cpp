// Writes the sparse text files that the benchmarks of the command-line
// trainers read:
//   synthetic: a two-class problem of 10^6 instances over 10^5 features
//     with 50 non-zeros each (5 * 10^7 in all), labelled by a sparse
//     hyperplane with 10% of the labels flipped;
//   fashion: the 60000 training images of Debian's dataset-fashion-mnist,
//     labels 0 to 9, pixels scaled to [0, 1], zeros left out (no bias
//     column: the trainers add it with -B 1).
//   write_bench_text synthetic|fashion FILE
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fashion_mnist_rows.h"
#include "files/sparse_text.h"

namespace {

// Compressed rows that own their arrays, handed to the writer as a view.
struct text_rows {
	std::vector<int> y;
	std::vector<size_t> row_start{0};
	std::vector<int> index;
	std::vector<double> value;

	void end_row() { row_start.push_back(index.size()); }

	sparse_text view()
	{
		return {y.size(), y.data(), row_start.data(), index.data(), value.data(), 0};
	}
};

text_rows synthetic_rows()
{
	const int l = 1000000, n = 100000, per_row = 50;
	std::mt19937_64 gen(5);
	std::uniform_int_distribution<int> feature(1, n);
	std::uniform_real_distribution<double> unit(0, 1);
	std::vector<double> plane(n + 1);
	for (double &p : plane)
		p = unit(gen) < 0.1 ? unit(gen) * 2 - 1 : 0;
	text_rows rows;
	rows.index.reserve((size_t)l * per_row);
	rows.value.reserve((size_t)l * per_row);
	std::vector<int> picked;
	for (int i = 0; i < l; i++) {
		// Distinct features, so every row holds per_row of them.
		picked.clear();
		while ((int)picked.size() < per_row) {
			const int j = feature(gen);
			if (std::find(picked.begin(), picked.end(), j) == picked.end())
				picked.push_back(j);
		}
		std::sort(picked.begin(), picked.end());
		double margin = plane[n];
		for (const int j : picked) {
			// Multiples of 1/1024: short texts that read back exactly.
			const double v = (double)(1 + gen() % 1024) / 1024;
			rows.index.push_back(j);
			rows.value.push_back(v);
			margin += plane[j - 1] * v;
		}
		rows.end_row();
		rows.y.push_back((margin > 0) != (unit(gen) < 0.1) ? +1 : -1);
	}
	return rows;
}

text_rows fashion_rows()
{
	std::vector<int> image_dims, label_dims;
	const std::vector<unsigned char> pixels =
		read_idx(std::string(fashion_mnist) + "train-images-idx3-ubyte.gz", image_dims);
	const std::vector<unsigned char> labels =
		read_idx(std::string(fashion_mnist) + "train-labels-idx1-ubyte.gz", label_dims);
	text_rows rows;
	if (pixels.empty() || labels.empty() || image_dims.size() != 3)
		return rows;
	const size_t P = (size_t)image_dims[1] * (size_t)image_dims[2];
	for (size_t i = 0; i < (size_t)image_dims[0]; i++) {
		for (size_t j = 0; j < P; j++)
			if (const unsigned char v = pixels[i * P + j]) {
				rows.index.push_back((int)j + 1);
				rows.value.push_back(v / 255.0);
			}
		rows.end_row();
		rows.y.push_back(labels[i]);
	}
	return rows;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 3 || (strcmp(argv[1], "synthetic") != 0 && strcmp(argv[1], "fashion") != 0)) {
		fputs("usage: write_bench_text synthetic|fashion FILE\n", stderr);
		return 1;
	}
	text_rows rows = strcmp(argv[1], "synthetic") == 0 ? synthetic_rows() : fashion_rows();
	if (rows.y.empty()) {
		fprintf(stderr, "cannot read the images in %s\n", fashion_mnist);
		return 1;
	}
	const sparse_text text = rows.view();
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	if (write_sparse_text(argv[2], &text, message, sizeof message) != 0) {
		fprintf(stderr, "%s\n", message);
		return 1;
	}
	return 0;
}
