#!/bin/sh
# Builds the load_model fuzz target (the CMake build with LINEAR_FUZZ, under
# clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer),
# replays every kept regression input and every seed once, then fuzzes for
# a bounded time.  Any crash, leak, sanitizer
# report or broken round trip makes the script fail.
#
# Usage: tests/fuzz/run.sh [BUILD_DIR]
#   BUILD_DIR is relative to the repository root (default build/fuzz).
#   FUZZ_TIME sets the seconds of fuzzing (default 60).
# An input that ever crashed the target belongs in tests/fuzz/regressions.
set -eu
cd "$(dirname "$0")/../.."
out=${1:-build/fuzz}
mkdir -p "$out/seeds" "$out/corpus" "$out/artifacts"

CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINEAR_FUZZ=ON \
	-DLINEAR_SANITIZE=ON -DLINEAR_TESTS=OFF >/dev/null
cmake --build "$out" -j "$(nproc)" --target load_model_fuzzer write_seeds
fuzzer="$out/tests/fuzz/load_model_fuzzer"
"$out/tests/fuzz/write_seeds" "$out/seeds"

regressions=$(find tests/fuzz/regressions -type f ! -name README.md | sort)
# shellcheck disable=SC2086 # the file names are ours and have no spaces
"$fuzzer" $regressions "$out"/seeds/*

for input in $regressions; do
	cp "$input" "$out/corpus/"
done
# The target's own messages on malformed input would flood the log; the
# fuzzer and the sanitizers still report on a copy of the stream.
if ! "$fuzzer" -max_total_time="${FUZZ_TIME:-60}" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=2 \
	-dict=tests/fuzz/model_file.dict -artifact_prefix="$out/artifacts/" \
	"$out/corpus" "$out/seeds"; then
	echo "load_model fuzzer failed: keep the input from $out/artifacts in tests/fuzz/regressions" >&2
	exit 1
fi
