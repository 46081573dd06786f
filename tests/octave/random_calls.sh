#!/bin/sh
# Random calls of fitmex and scoremex: a seeded sequence of calls with
# wrong argument counts and classes, odd shapes, complex, non-finite and
# extreme values, hostile option strings and spoiled model structures,
# mixed with well-formed training and prediction.  Every call must return
# normally with outputs of the right shape; one that raises an error,
# answers wrongly, crashes the process or makes no progress for the
# per-call limit is a failure, reported with the seed, the call number
# and a one-line reproduction.
#
# Usage: random_calls.sh OCTAVE_CLI MODULE_DIR [WORK_DIR]
#   HARNESS_SEED          the sequence (default 1)
#   HARNESS_CALLS         how many calls (default 3000)
#   HARNESS_CALL_LIMIT    seconds without progress that count as a hang
#                         (default 10)
#   HARNESS_MAX_FAILURES  stop after this many failures (default 10)
#   HARNESS_MEMORY_MB     the largest allocation allowed, in MiB (default
#                         4096): an address space limit, or under the
#                         sanitizer runtime its largest allocation
#
# A long run, from the top of the source tree after a sanitizer build in
# build/h-san, for a new seed each time:
#   LD_PRELOAD=$(g++ -print-file-name=libasan.so) ASAN_OPTIONS=detect_leaks=0 \
#   HARNESS_SEED=$(date +%s) HARNESS_CALLS=200000 HARNESS_MAX_FAILURES=100 \
#   sh tests/octave/random_calls.sh octave-cli build/h-san/matlab /tmp/random-calls
#
# Each call's reproduction is in WORK_DIR/calls.log as it is made, the
# failures in WORK_DIR/failures.txt and the host's error output in
# WORK_DIR/stderr.txt.  A failed call reads, with the modules on the path:
#   octave-cli --path MODULE_DIR --eval 'REPRODUCTION'
set -eu

if [ $# -lt 2 ]; then
	echo "usage: $0 OCTAVE_CLI MODULE_DIR [WORK_DIR]" >&2
	exit 2
fi
octave=$1
modules=$2
work=${3:-$(mktemp -d)}
seed=${HARNESS_SEED:-1}
calls=${HARNESS_CALLS:-3000}
limit=${HARNESS_CALL_LIMIT:-10}
max_failures=${HARNESS_MAX_FAILURES:-10}
memory=${HARNESS_MEMORY_MB:-4096}
here=$(cd "$(dirname "$0")" && pwd)
for number in "$seed" "$calls" "$limit" "$max_failures" "$memory"; do
	case $number in
	'' | *[!0-9]*)
		echo "$0: the HARNESS_ settings must be whole numbers, not '$number'" >&2
		exit 2
		;;
	esac
done

mkdir -p "$work"
log=$work/calls.log
report=$work/failures.txt
errors=$work/stderr.txt
: >"$log"
: >"$report"
: >"$errors"

case ${LD_PRELOAD:-} in
*asan*)
	# Allocation and release stacks would double the time of every call;
	# a reproduction run with the options of one's own gives them back.
	ASAN_OPTIONS="malloc_context_size=0:max_allocation_size_mb=$memory:${ASAN_OPTIONS:-}"
	export ASAN_OPTIONS
	memory=unlimited
	;;
*)
	memory=$((memory * 1024))
	;;
esac

# Starts the host in the background on calls $1 to $calls, stopping after
# $2 failures.  The host's process number goes to $work/pid and, when it
# ends, its exit status to $work/status.
start_host() {
	rm -f "$work/pid" "$work/status"
	(
		ulimit -v "$memory"
		status=0
		sh -c 'echo $$ >"$0"; exec "$@"' "$work/pid" \
			"$octave" --norc --no-history --quiet --path "$modules" --path "$here/random_calls" \
			--eval "run_random_calls($seed, $1, $calls, '$log', '$report', $2)" || status=$?
		echo "$status" >"$work/status"
	) >/dev/null 2>>"$errors" &
	host=$!
}

# A driver stopped from outside takes its host along.
stop_host() {
	if [ -f "$work/pid" ]; then
		kill -KILL "$(cat "$work/pid")" 2>/dev/null || true
	fi
	exit 1
}
trap stop_host INT TERM HUP

size_of() { wc -c <"$1"; }
lines_of() { wc -l <"$1"; }
last_line() { tail -n 1 "$log"; }
failures() { grep -c '^seed ' "$report" || true; }

# Waits for the host to end, or kills it once the log has not grown for
# $limit seconds (a minute for the host to start); sets result to "hang"
# or to the host's exit status.
watch_host() {
	size=$(size_of "$log")
	idle=0
	allowed=60
	result=
	while [ ! -f "$work/status" ]; do
		sleep 1
		now=$(size_of "$log")
		if [ "$now" = "$size" ]; then
			idle=$((idle + 1))
		else
			size=$now
			idle=0
			allowed=$limit
		fi
		if [ "$idle" -ge "$allowed" ] && [ -f "$work/pid" ] && [ -z "$result" ]; then
			result=hang
			kill -KILL "$(cat "$work/pid")" 2>/dev/null || true
		fi
	done
	wait "$host" || true
	result=${result:-$(cat "$work/status")}
}

# Notes the call that crashed or hung the host, with the host's last words
# from the error output past offset $3.
report_abort() { # what, log line, offset
	echo "seed $seed, call ${2%%	*}: $1" >>"$report"
	echo "    ${2#*	}" >>"$report"
	words=$(tail -c +"$3" "$errors" | grep -v '^warning: ' | awk '
		/ERROR|runtime error|fatal|panic|Segmentation|Abort|^error: / { print; frames = 3; next }
		frames > 0 && /^ *#[0-9]/ { print; frames-- }' | head -n 8)
	if [ -z "$words" ]; then
		words=$(tail -c +"$3" "$errors" | grep -v '^warning: ' | tail -n 4)
	fi
	if [ -n "$words" ]; then
		echo "$words" | sed 's/^/      /' >>"$report"
	fi
}

first=1
while [ "$first" -le "$calls" ] && [ "$(failures)" -lt "$max_failures" ]; do
	offset=$(($(size_of "$errors") + 1))
	before=$(lines_of "$log")
	start_host "$first" $((max_failures - $(failures)))
	watch_host
	line=$(last_line)
	if [ "$line" = end ]; then
		break
	fi
	if [ "$(lines_of "$log")" = "$before" ]; then
		echo "the host ended with status $result before its first call:" >&2
		tail -n 20 "$errors" >&2
		exit 1
	fi
	if [ "$result" = hang ]; then
		report_abort "no progress for $limit s" "$line" "$offset"
	else
		report_abort "the host ended with status $result" "$line" "$offset"
	fi
	first=$((${line%%	*} + 1))
done

count=$(failures)
cat "$report"
echo "random calls, seed $seed: $calls calls, $count failed (work directory $work)"
[ "$count" -eq 0 ]
