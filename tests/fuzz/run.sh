#!/bin/sh
# Builds the fuzz targets of load_model and of the sparse text reader (the
# CMake build with LINEAR_FUZZ, under clang with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer); for each, replays every
# kept regression input and every seed once, then fuzzes for a bounded
# time.  Any crash, leak, sanitizer report or broken expectation makes the
# script fail.
#
# Usage: tests/fuzz/run.sh [BUILD_DIR]
#   BUILD_DIR is relative to the repository root (default build/fuzz).
#   FUZZ_TIME sets the seconds of fuzzing of each target (default 30),
#   JOBS the parallel compile jobs (default all cores).
# An input that ever crashed a target belongs in its regressions folder:
# tests/fuzz/regressions for load_model, tests/fuzz/sparse_text_regressions
# for the reader.
set -eu
cd "$(dirname "$0")/../.."
out=${1:-build/fuzz}

CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINEAR_FUZZ=ON \
	-DLINEAR_SANITIZE=ON -DLINEAR_TESTS=OFF >/dev/null
cmake --build "$out" -j "${JOBS:-$(nproc)}" --target load_model_fuzzer read_sparse_text_fuzzer write_seeds
mkdir -p "$out/load_model/seeds"
"$out/tests/fuzz/write_seeds" "$out/load_model/seeds"

# fuzz TARGET SEEDS REGRESSIONS DICTIONARY
fuzz() {
	target=$1 seeds=$2 kept=$3 dictionary=$4
	fuzzer="$out/tests/fuzz/${target}_fuzzer"
	work="$out/$target"
	mkdir -p "$work/corpus" "$work/artifacts"
	regressions=""
	if [ -d "$kept" ]; then
		regressions=$(find "$kept" -type f ! -name README.md | sort)
	fi
	# shellcheck disable=SC2086 # the file names are ours and have no spaces
	"$fuzzer" $regressions "$seeds"/*
	for input in $regressions; do
		cp "$input" "$work/corpus/"
	done
	# The target's own messages on malformed input would flood the log;
	# the fuzzer and the sanitizers still report on a copy of the stream.
	if ! "$fuzzer" -max_total_time="${FUZZ_TIME:-30}" -timeout=10 -rss_limit_mb=2048 \
		-close_fd_mask=2 -dict="$dictionary" -artifact_prefix="$work/artifacts/" \
		"$work/corpus" "$seeds"; then
		echo "$target fuzzer failed: keep the input from $work/artifacts in $kept" >&2
		exit 1
	fi
}

fuzz load_model "$out/load_model/seeds" tests/fuzz/regressions tests/fuzz/model_file.dict
fuzz read_sparse_text tests/fuzz/sparse_text_seeds tests/fuzz/sparse_text_regressions \
	tests/fuzz/sparse_text.dict
