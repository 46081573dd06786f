#!/bin/sh
# Builds the Octave package linear-VERSION.tar.gz in the layout that
# pkg install reads, into the folder given (default build/package), and
# prints the tarball's path.  The version is the one in VERSION; the date
# is that of the last commit, so the same checkout gives the same tarball.
set -eu
cd "$(dirname "$0")/.."
out=${1:-build/package}
version=$(cat VERSION)
name=linear-$version
date=$(git log -1 --format=%cs 2>/dev/null || date +%F)
# The folders whose sources the modules are built from.
source_folders="library options matlab"
# Functions of the package beside the modules.
demo="examples/fashion_mnist_demo.m examples/fashion_mnist_read.m"

# Every matlab/NAME.m but make.m is a function of the package: a module
# when matlab/NAME.cpp lies beside it (NAME.m is then its help text), else
# a function in Octave's language, whose helpers are in matlab/private/.
modules=""
functions=""
for help in matlab/*.m; do
	entry=$(basename "$help" .m)
	if [ -f "matlab/$entry.cpp" ]; then
		modules="$modules $entry"
	elif [ "$entry" != make ]; then
		functions="$functions $entry"
	fi
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
package=$stage/$name
mkdir -p "$package/inst" "$package/src"

sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$date/" package/DESCRIPTION.in >"$package/DESCRIPTION"
sed -e "s/@VERSION@/$version/" package/NEWS.in >"$package/NEWS"
cp LICENSE "$package/COPYING"
{
	echo "linear >> Linear classification"
	echo "Modules"
	for module in $modules; do
		echo " $module"
	done
	echo "Training and prediction with options by name"
	for function in $functions; do
		echo " $function"
	done
	echo "Demonstration on Fashion-MNIST (Debian's dataset-fashion-mnist)"
	for function in $demo; do
		echo " $(basename "$function" .m)"
	done
} >"$package/INDEX"

for entry in $modules $functions; do
	cp "matlab/$entry.m" "$package/inst/"
done
mkdir -p "$package/inst/private"
cp matlab/private/*.m "$package/inst/private/"
cp $demo "$package/inst/"
cp package/Makefile "$package/src/"
echo "MODULES :=$modules" >"$package/src/modules.mk"
find $source_folders -name '*.cpp' -o -name '*.h' -o -name '*.map' |
	while read -r file; do
		mkdir -p "$package/src/$(dirname "$file")"
		cp "$file" "$package/src/$file"
	done

mkdir -p "$out"
tarball=$(cd "$out" && pwd)/$name.tar.gz
tar -C "$stage" --sort=name --mtime="$date" --owner=0 --group=0 --numeric-owner -cf - "$name" |
	gzip -n >"$tarball"
echo "$tarball"
