#!/bin/sh
# Checks that every module given exports exactly mexFunction and mexVersion,
# both under the version node MEX, and nothing else.
set -eu
expected="MEX
mexFunction@@MEX
mexVersion@@MEX"
status=0
for module in "$@"; do
	exports=$(nm --dynamic --defined-only "$module" | awk '{print $3}' | sort)
	if [ "$exports" != "$expected" ]; then
		echo "$module exports:"
		echo "$exports"
		status=1
	fi
done
exit $status
