#!/bin/sh
# Times linear-fit-mpi's work (fit_mpi_phases: read of each process's byte
# range, then training across P processes) against the parallel engine on
# P threads of one process (fit_text_threads: read of the whole file, then
# training), for P = 1, 2, 4 and 8, on the synthetic two-class problem and
# on the 60000 Fashion-MNIST training images, types 0 and 2, bias 1.
# The runs of one round go side by side, P after P; each line gives the
# minimum and the median over the rounds.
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
round=1
while [ $round -le "$rounds" ]; do
	for data in synthetic fashion; do
		for type in 0 2; do
			for P in 1 2 4 8; do
				mpi=$(mpirun --oversubscribe -np $P "$build/bench/fit_mpi_phases" $type \
					"$work/$data.txt" 2>&1)
				threads=$("$build/bench/fit_text_threads" $type $P "$work/$data.txt" \
					"$work/model.txt" 2>&1)
				echo "$data $type mpi $P $mpi" >> "$log"
				echo "$data $type threads $P $threads" >> "$log"
			done
		done
	done
	round=$((round + 1))
done
# Fields: data type engine P read R s, train T s ...
printf '%-9s %4s %-7s %2s %20s %20s\n' data type engine P "read min/median s" "train min/median s"
awk '{ key = $1 " " $2 " " $3 " " $4; read[key] = read[key] " " $6; train[key] = train[key] " " $9 }
END { for (k in read) print k "|" read[k] "|" train[k] }' "$log" | sort -k1,1r -k2,2n -k3,3 -k4,4n |
while IFS='|' read -r key reads trains; do
	stats() { echo $1 | tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { printf "%.2f/%.2f", v[1], v[int((NR + 1) / 2)] }'; }
	set -- $key
	printf '%-9s %4s %-7s %2s %20s %20s\n' $1 $2 $3 $4 "$(stats "$reads")" "$(stats "$trains")"
done
echo "sums over the processes per training (linear-fit-mpi): data type P sums doubles"
awk '$3 == "mpi" { print $1, $2, $4, $11, $14 }' "$log" | sort -u
