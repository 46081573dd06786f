#!/bin/sh
# Times linear-fit-mpi's work under mpirun with P processes (fit_mpi_phases:
# the read of each process's byte range, then the training) against
# linear-fit -n P, the parallel engine on P threads of one process (the
# whole run: read, training, model file), for P = 1, 2, 4 and 8, on the
# synthetic two-class problem and on the 60000 Fashion-MNIST training
# images, types 0 and 2, bias 1, C 1, default tolerance.  The runs of one
# round go side by side, P after P; each line of the table gives the
# minimum and the median over the rounds.  The load average before each
# run goes to the log, since the machine is shared.
#   bench/mpi_fit.sh BUILD_DIR WORK_DIR [ROUNDS]
set -eu
build=$1
work=$2
rounds=${3:-3}
mkdir -p "$work"
for data in synthetic fashion; do
	[ -f "$work/$data.txt" ] || "$build/bench/write_bench_text" $data "$work/$data.txt"
done
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
log="$work/mpi_fit.log"
: > "$log"
now() { date +%s.%N; }
load() { cut -d' ' -f1 /proc/loadavg; }
round=1
while [ $round -le "$rounds" ]; do
	for data in synthetic fashion; do
		for type in 0 2; do
			for P in 1 2 4 8; do
				before=$(load)
				mpi=$(mpirun --oversubscribe -np $P "$build/bench/fit_mpi_phases" $type \
					"$work/$data.txt" 2>&1)
				echo "$data $type mpi $P $mpi load $before" >> "$log"
				before=$(load)
				start=$(now)
				"$build/tools/linear-fit" -q -n $P -s $type -B 1 "$work/$data.txt" \
					"$work/model.txt"
				whole=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
				echo "$data $type linear-fit $P whole $whole s load $before" >> "$log"
			done
		done
	done
	round=$((round + 1))
done
# The log's fields: data type engine P, then "read R s, train T s, ..." for
# the processes and "whole W s" for linear-fit.
stats() { # the minimum and the median of the numbers given
	printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f / %.2f", v[1], v[int((NR + 1) / 2)] }'
}
printf '%-9s %4s %-10s %2s  %-15s %-15s %-15s\n' data type engine P "read s" "train s" "whole s"
awk '{ print $1, $2, $3, $4 }' "$log" | sort -u | sort -k1,1r -k2,2n -k3,3r -k4,4n |
while read -r data type engine P; do
	lines=$(awk -v d=$data -v t=$type -v e=$engine -v p=$P '$1 == d && $2 == t && $3 == e && $4 == p' "$log")
	if [ "$engine" = mpi ]; then
		read=$(stats $(echo "$lines" | awk '{ print $6 }'))
		train=$(stats $(echo "$lines" | awk '{ print $9 }'))
		whole=""
	else
		read=""
		train=""
		whole=$(stats $(echo "$lines" | awk '{ print $6 }'))
	fi
	printf '%-9s %4s %-10s %2s  %-15s %-15s %-15s\n' $data $type $engine $P "$read" "$train" "$whole"
done
echo "sums over the processes per training: data type P sums doubles"
awk '$3 == "mpi" { print $1, $2, $4, $11, $14 }' "$log" | sort -u
