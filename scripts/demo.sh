#!/bin/sh
# Installs what is missing, builds the library and runs the example.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target train_predict_example >/dev/null
build/release/examples/train_predict_example
