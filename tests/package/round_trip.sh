#!/bin/sh
# The package's round trip: builds linear-VERSION.tar.gz, installs it with
# pkg into a throw-away prefix, loads it, trains and predicts with it and
# uninstalls it (package_round_trip.m).  Argument: the octave-cli to use.
set -eu
octave=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tarball=$(sh "$here/../../scripts/package.sh" "$work")
"$octave" --norc --no-history --quiet --path "$here" \
	--eval "package_round_trip('$tarball', '$work/prefix')"
