#!/bin/sh
# Ctrl-C during a long call of a module: one interactive octave-cli reads
# the cases from a pipe; each case sets a variable, starts a call that
# would run for many seconds, and gets SIGINT a second later.  The call
# must be back at the prompt within the bound, with the variable intact,
# its output never assigned and no error printed (Octave's own
# interruption prints none).
# Usage: stop_on_interrupt.sh OCTAVE_CLI MODULE_DIR WORK_DIR
set -eu
octave=$1
modules=$(cd "$2" && pwd)
work=$3
# Seconds from the signal to the prompt.  Measured: about 0.05 s on 15
# cores, 0.15 s under the sanitizers; the bound leaves room for a loaded
# machine of two cores and is the most a user should wait.
bound=1

rm -rf "$work"
mkdir -p "$work"
cd "$work"
mkfifo commands data
out=$work/octave.out
"$octave" --norc --no-history --quiet --interactive --no-line-editing --path "$modules" \
	<commands >"$out" 2>&1 &
pid=$!
exec 3>commands
failures=0

# Sends one line to octave as it is.
send() { printf '%s\n' "$1" >&3; }

# Ends the test when octave is gone.
check_alive() {
	if ! kill -0 "$pid" 2>/dev/null; then
		echo "octave ended early:"
		cat "$out"
		exit 1
	fi
}

# Waits until the output holds $1.
wait_for() {
	until grep -q "$1" "$out"; do
		check_alive
		sleep 0.01
	done
}

# Waits until octave prompts again after the line that ends in $1.
wait_for_prompt() {
	until sed -n "/$1\$/,\$p" "$out" | grep -q 'octave:[0-9]*> $'; do
		check_alive
		sleep 0.01
	done
}

# Case $1 (a name): the statement $2, which assigns r.  The next line is
# sent only once octave prompts again, as a line that comes while octave
# handles the interruption may be dropped with it.
run_case() {
	send "keep = 7; clear r; printf('started $1\\n'); $2"
	wait_for "started $1"
	sleep 1
	signalled=$(date +%s.%N)
	kill -INT "$pid"
	wait_for_prompt "started $1"
	returned=$(date +%s.%N)
	send "printf('back $1 %d %d\\n', keep, exist('r'));"
	wait_for "back $1"
	line=$(grep -o "back $1 .*" "$out")
	verdict=$(echo "$line" | awk -v t0="$signalled" -v t1="$returned" -v bound=$bound \
		'{ d = t1 - t0; ok = d <= bound && $3 == 7 && $4 == 0;
		   printf "%s %.3f s, keep %d, r %s", ok ? "ok" : "FAIL", d, $3, $4 ? "assigned" : "unassigned" }')
	errors=$(sed -n "/started $1\$/,/back $1 /p" "$out" | grep -c "error:" || true)
	[ "$errors" -eq 0 ] || verdict="FAIL (an error was printed) $verdict"
	echo "$1: $verdict"
	case $verdict in ok*) ;; *) failures=$((failures + 1)) ;; esac
}

# A problem of random labels: no solver meets a tight tolerance on it
# soon.  A model of 20000 classes makes scoring slow.
send "rand('seed', 1); X = sprand(40000, 2000, 0.02); y = floor(10 * rand(40000, 1));"
send "Xd = sprand(40000, 200, 0.2); m = fitmex(y(1:200), Xd(1:200, :), '-s 4 -q');"
send "m.nr_class = 20000; m.Label = (1:20000)'; m.w = rand(200, 20000);"

run_case type4_serial "r = fitmex(y, X, '-s 4 -q -e 1e-9');"
run_case type4_parallel "r = fitmex(y, X, '-s 4 -q -e 1e-9 -n 2');"
run_case type1_serial "r = fitmex(y, X, '-s 1 -q -e 1e-9');"
run_case type1_parallel "r = fitmex(y, X, '-s 1 -q -e 1e-9 -n 2');"
run_case type0_parallel "r = fitmex(y, X, '-s 0 -q -e 1e-9 -n 2');"
run_case type6_serial "r = fitmex(y, X, '-s 6 -q -e 1e-9');"
run_case folds "r = fitmex(y, X, '-s 2 -q -e 1e-9 -v 3');"
run_case folds_values "[r, predicted] = fitmex(y, X, '-s 3 -q -e 1e-9 -v 3 -n 2');"
run_case search "r = fitmex(y, X, '-s 1 -q -e 1e-9 -C -n 2');"
run_case scoring "r = scoremex(y, Xd, m, '-n 2');"
# The helpers that fill and drain the pipe run without the sanitizer
# runtime that the suite preloads for octave, which would slow the drain's
# many small processes far below the pace the bound assumes.
# An endless file: a pipe that yes fills.
env -u LD_PRELOAD yes '1 1:0.5 3:0.25' >data &
run_case reading "r = readsparse('data');"
# A pipe drained slowly: the writer would take many seconds.
env -u LD_PRELOAD sh -c 'while [ "$(head -c 65536 | wc -c)" -gt 0 ]; do sleep 0.01; done' <data &
run_case writing "writesparse('data', y, X); r = 1;"

send "exit"
exec 3>&-
wait "$pid" || true
wait
if [ "$failures" -ne 0 ]; then
	echo "$failures case(s) failed; octave printed:"
	cat "$out"
	exit 1
fi
