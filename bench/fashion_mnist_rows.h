// The training images of Debian's dataset-fashion-mnist as the rows of a
// problem, for the benchmarks: pixels scaled to [0, 1], zeros left out, a
// bias node on every row, all nodes in one array as a host builds them.
#ifndef BENCH_FASHION_MNIST_ROWS_H
#define BENCH_FASHION_MNIST_ROWS_H

#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

#include "linear.h"
#include "problem_owner.h"

inline const char *const fashion_mnist = "/usr/share/datasets/fashion-mnist/";

// The bytes of a gzipped IDX file after its header, and its dimensions;
// empty when the file cannot be read.
inline std::vector<unsigned char> read_idx(const std::string &path, std::vector<int> &dims)
{
	std::vector<unsigned char> items;
	gzFile file = gzopen(path.c_str(), "rb");
	if (!file)
		return items;
	unsigned char magic[4];
	bool ok = gzread(file, magic, 4) == 4;
	size_t count = 1;
	dims.assign(ok ? magic[3] : 0, 0);
	for (int &d : dims) {
		unsigned char b[4];
		ok = ok && gzread(file, b, 4) == 4;
		d = (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
		count *= (size_t)d;
	}
	if (ok) {
		items.resize(count);
		if (gzread(file, items.data(), (unsigned)count) != (int)count)
			items.clear();
	}
	gzclose(file);
	return items;
}

// The training images of classes 0 (+1) and 6 (-1), or every image with
// class 0 as +1 and the others as -1, one row each.
struct image_rows {
	std::vector<feature_node> nodes;
	problem_owner instances;
	long long nonzeros = 0; // bias nodes included

	explicit image_rows(bool all_classes)
	{
		std::vector<int> image_dims, label_dims;
		const std::vector<unsigned char> pixels = read_idx(
			std::string(fashion_mnist) + "train-images-idx3-ubyte.gz", image_dims);
		const std::vector<unsigned char> labels = read_idx(
			std::string(fashion_mnist) + "train-labels-idx1-ubyte.gz", label_dims);
		if (pixels.empty() || labels.empty() || image_dims.size() != 3)
			return;
		const int images = image_dims[0], P = image_dims[1] * image_dims[2];
		std::vector<size_t> starts;
		std::vector<int> y;
		for (int i = 0; i < images; i++) {
			if (!all_classes && labels[i] != 0 && labels[i] != 6)
				continue;
			starts.push_back(nodes.size());
			y.push_back(labels[i] == 0 ? +1 : -1);
			for (int j = 0; j < P; j++)
				if (const unsigned char v = pixels[(size_t)i * P + j])
					nodes.push_back({j + 1, v / 255.0});
			nodes.push_back({P + 1, 1.0}); // bias
			nodes.push_back({-1, 0});
		}
		std::vector<feature_node *> x;
		for (const size_t start : starts)
			x.push_back(&nodes[start]);
		nonzeros = (long long)(nodes.size() - starts.size());
		instances = problem_owner(std::move(y), std::move(x), P + 1, 1.0);
	}

	const problem &prob() const { return instances.prob(); }
};

#endif
