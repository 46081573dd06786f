#!/bin/sh
# Every source file of the library, the options, the modules and the tools
# is named in docs/architecture.md, so that its tables show the tree as it
# is.  A source X.cpp beside its header may be named as "`X.h`, `.cpp`".
# Usage: architecture_files.sh SOURCE_DIR
set -eu
cd "$1"
doc=docs/architecture.md
missing=0
for file in $(find library options matlab tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.m' \) | sort); do
	name=$(basename "$file")
	stem=${name%.*}
	if grep -qF "$name" "$doc"; then
		continue
	fi
	case $name in
	*.cpp | *.m) grep -qF "$stem.h\`, \`.${name##*.}\`" "$doc" && continue ;;
	esac
	echo "$doc does not name $file" >&2
	missing=1
done
exit $missing
