#!/bin/sh
# Fails when a tracked C or C++ file differs from what clang-format makes
# of it under the repository's .clang-format; names every such file.
set -eu
cd "$(dirname "$0")/.."
status=0
for file in $(git ls-files '*.cpp' '*.h'); do
	if ! clang-format --style=file "$file" | cmp -s - "$file"; then
		echo "not formatted: $file (clang-format -i $file)" >&2
		status=1
	fi
done
exit $status
