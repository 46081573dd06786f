#!/bin/sh
# usage: bench/l1r_tight_tolerance.sh BEFORE_ROOT AFTER_ROOT [SETS]
# Types 5 and 6 at -c 1 -e 0.00001, with and without the bias, on the
# serial engine and on -n 15, trained three times by each tree's
# build/release/tools/linear-fit: one line per run configuration with the
# objective the fit prints, the one recomputed from the rows with the
# largest violation of the subgradient conditions (l1r_optimality.py), the
# passes, whether it met its tolerance, and the minimum and median time.
# SETS picks the problems: debtext (the two-class Debian text) and fashion
# (Fashion-MNIST classes 0 (+1) against 6 (-1), pixels / 255).
set -e
here=$(cd "$(dirname "$0")" && pwd)
sets=${3:-"debtext fashion"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fashion_text() {
	python3 - "$1" <<'PY'
import gzip, struct, sys
d = '/usr/share/datasets/fashion-mnist/'
images = gzip.open(d + 'train-images-idx3-ubyte.gz').read()
labels = gzip.open(d + 'train-labels-idx1-ubyte.gz').read()
count, rows, cols = struct.unpack('>III', images[4:16])
P = rows * cols
with open(sys.argv[1], 'w') as out:
    for i in range(count):
        if labels[8 + i] not in (0, 6):
            continue
        pixels = images[16 + i * P:16 + (i + 1) * P]
        out.write(('+1' if labels[8 + i] == 0 else '-1') +
                  ''.join(' %d:%.17g' % (j + 1, v / 255.0) for j, v in enumerate(pixels) if v) + '\n')
PY
}
printf '%-8s %-4s %-3s %-6s %-7s %-14s %-14s %-9s %-6s %-9s %-8s %-8s\n' \
	problem type B engine tree printed recomputed kkt passes converged min_s median_s
for set in $sets; do
	case $set in
	debtext) data=/work/shared/data/debtext-libs.train.txt ;;
	fashion) data=$work/fashion.txt; fashion_text "$data" ;;
	esac
	for s in 5 6; do for b in 1 -1; do for engine in serial n15; do
		for tree in before after; do
			root=$1; [ $tree = after ] && root=$2
			opt=""; [ $engine = n15 ] && opt="-n 15"
			times=""
			for rep in 1 2 3; do
				t0=$(date +%s.%N)
				"$root/build/release/tools/linear-fit" -s $s -c 1 -B $b -e 0.00001 $opt \
					"$data" "$work/m" > "$work/out"
				t1=$(date +%s.%N)
				times="$times $(echo "$t1 - $t0" | bc)"
			done
			median=$(echo $times | tr ' ' '\n' | sort -g | sed -n 2p)
			min=$(echo $times | tr ' ' '\n' | sort -g | sed -n 1p)
			printed=$(sed -n 's/Objective value = //p' "$work/out")
			passes=$(sed -n 's/.*#iter = //p' "$work/out")
			converged=yes; grep -q "reaching max" "$work/out" && converged=no
			check=$(python3 "$here/l1r_optimality.py" "$data" "$work/m" 1)
			printf '%-8s %-4s %-3s %-6s %-7s %-14s %-14s %-9s %-6s %-9s %-8.2f %-8.2f\n' \
				$set $s $b $engine $tree "$printed" $(echo $check | cut -d' ' -f2) \
				$(echo $check | cut -d' ' -f4) $passes $converged $min $median
		done
	done; done; done
done
