#!/bin/sh
# The package's round trip: builds linear-VERSION.tar.gz, installs it with
# pkg into a throw-away prefix, loads it, uses it and uninstalls it, and
# compares its modules' answers with this build's (package_round_trip.m).
# Arguments: the octave-cli to use, the folder of this build's modules.
# pkg builds on as many jobs as OMP_NUM_THREADS allows (else every core).
set -eu
octave=$1
built_modules=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tarball=$(sh "$here/../../scripts/package.sh" "$work")
OMP_NUM_THREADS=${OMP_NUM_THREADS:-4} "$octave" --norc --no-history --quiet \
	--path "$here" --path "$here/../octave" \
	--eval "package_round_trip('$tarball', '$work/prefix', '$built_modules')"
