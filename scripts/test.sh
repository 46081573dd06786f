#!/bin/sh
# Installs what is missing, checks the formatting of the C++ sources, then
# builds and runs every test: once in a plain optimized build and once
# with AddressSanitizer and UndefinedBehaviorSanitizer, then the
# model-file fuzzer for a short time.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check_format.sh

JOBS=$(nproc)
run_suite() { # build directory, extra CMake arguments
	dir=$1
	shift
	cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
	cmake --build "$dir" -j "$JOBS"
	ctest --test-dir "$dir" --output-on-failure -j "$JOBS"
}

run_suite build/release
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	run_suite build/sanitize -DLINEAR_SANITIZE=ON
if [ -x tests/fuzz/run.sh ]; then
	tests/fuzz/run.sh
fi
