#!/bin/sh
# Checks the watchdog of random_calls.sh with stand-ins for the modules
# that hang, that end the host, and that refuse every call properly: the
# first two calls fail and the run stops there, or all five pass.
# Usage: random_calls_watchdog.sh OCTAVE_CLI
set -eu
octave=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/modules"
for module in fitmex scoremex; do
	cat >"$work/modules/$module.m" <<END
function varargout = $module(varargin)
  switch getenv('STAND_IN')
    case 'hang'
      while true
      end
    case 'exit'
      exit(3);
    otherwise
      printf('refused\n');
      varargout = repmat({[]}, 1, max(nargout, 1));
  end
end
END
done

# Runs the harness on the stand-ins behaving as $1; its output is in
# $work/$1.out and its exit status in status.
run_harness() {
	status=0
	STAND_IN=$1 HARNESS_CALLS=5 HARNESS_CALL_LIMIT=2 HARNESS_MAX_FAILURES=2 \
		sh "$here/random_calls.sh" "$octave" "$work/modules" "$work/$1" >"$work/$1.out" 2>&1 || status=$?
}

expect() { # behaviour, expected exit status, expected count of a line, the line
	run_harness "$1"
	found=$(grep -c "$4" "$work/$1.out" || true)
	if [ "$status" != "$2" ] || [ "$found" != "$3" ]; then
		echo "stand-ins that $1: exit status $status, $found lines '$4'; expected $2 and $3:"
		cat "$work/$1.out"
		exit 1
	fi
}

expect hang 1 2 '^seed 1, call [12]: no progress for 2 s$'
expect exit 1 2 '^seed 1, call [12]: the host ended with status 3$'
expect refuse 0 1 '^random calls, seed 1: 5 calls, 0 failed'
echo "the watchdog finds hangs and crashes and passes proper answers"
