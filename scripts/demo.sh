#!/bin/sh
# Installs what is missing, builds the Octave modules fitmex and scoremex
# and runs the Octave demo on Fashion-MNIST, with the parallel engine on
# every core where the modules have it; its figures go to build/demo.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target fitmex scoremex >/dev/null
octave-cli --norc --no-history --quiet \
	--path "$root/build/release/matlab" --path "$root/examples" \
	--eval "fashion_mnist_demo('threads', $(nproc), 'figures', '$root/build/demo')"
