#!/bin/sh
# Installs what is missing, checks the formatting of the C++ sources, then
# builds and runs every test: once in a plain optimized build and once
# with AddressSanitizer and UndefinedBehaviorSanitizer, then the tests of
# the parallel engine and of the data files on threads under
# ThreadSanitizer, then the fuzz targets of the
# model file and of the sparse text reader for a short time each.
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
# The tests of the parallel engine, of the data files on threads and of the
# search for C under ThreadSanitizer.
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINEAR_TSAN=ON
cmake --build build/tsan -j "$JOBS" --target parallel_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -j "$JOBS" -L parallel
if [ -x tests/fuzz/run.sh ]; then
	tests/fuzz/run.sh
fi
