#!/bin/sh
# Installs, on a Debian machine, every package that building, testing and
# the demo need.  Packages already present are left alone.
set -eu

PACKAGES="cmake make g++ clang clang-format libclang-rt-14-dev libgtest-dev octave \
liboctave-dev dataset-fashion-mnist locales binutils gnuplot-nox libopenmpi-dev openmpi-bin"

missing=""
for p in $PACKAGES; do
	dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "installing:$missing"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
