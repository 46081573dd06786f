// The benchmarks on the Fashion-MNIST rows skip with a message where
// Debian's dataset-fashion-mnist is not installed.
#ifndef BENCH_FASHION_MNIST_SKIP_H
#define BENCH_FASHION_MNIST_SKIP_H

#include <benchmark/benchmark.h>

#include "fashion_mnist_rows.h"

// Skips the benchmark with a message when the images are not installed.
inline bool have_images(benchmark::State &state, const image_rows &rows)
{
	if (rows.prob().l > 0)
		return true;
	state.SkipWithError("Fashion-MNIST not found in /usr/share/datasets/fashion-mnist "
	                    "(Debian's dataset-fashion-mnist)");
	return false;
}

#endif
