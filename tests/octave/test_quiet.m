% -q silences the solver progress of its own call only.  The progress goes
% to the process's standard output, past the host's capture, so each case
% runs in a child octave-cli whose whole output is compared.
run_child = child_octave('[y, X] = random_problem(60, 5, [1 2], 1);');

[status, loud] = run_child('fitmex(y, X);');
assert(status == 0 && !isempty(strfind(loud, 'optimization finished')), loud);
[status, twice] = run_child('fitmex(y, X); fitmex(y, X);');
expect_equal(twice, [loud loud], 'two calls');

expect_child_prints(run_child, {
  'fitmex(y, X, "-q");', ''
  'fitmex(y, X, "-s 1 -q -c 1");', ''
  'fitmex(y, X, "-q"); fitmex(y, X);', loud
  'fitmex(y, X); fitmex(y, X, "-q");', loud
  'fitmex(y, X, "-q"); fitmex(y, X, "-c 1"); fitmex(y, X, "-q");', loud
});

[status, out] = run_child('fitmex(y, X, "-v 3 -q");');
assert(status == 0 && !isempty(regexp(out, '^Cross Validation Accuracy = [0-9.]+%\n$', 'once')), out);
