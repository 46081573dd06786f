% -q silences the solver progress of its own call only.  The progress goes
% to the process's standard output, past the host's capture, so each case
% runs in a child octave-cli whose whole output is compared.
mex_dir = fileparts(which('fitmex'));
helper_dir = fileparts(mfilename('fullpath'));
octave = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
setup = sprintf('addpath("%s", "%s"); [y, X] = random_problem(60, 5, [1 2], 1);', mex_dir, helper_dir);
run_child = @(calls) system(sprintf('"%s" --norc --no-history --quiet --eval ''%s %s''', octave, setup, calls));

[status, loud] = run_child('fitmex(y, X);');
assert(status == 0 && !isempty(strfind(loud, 'optimization finished')), loud);
[status, twice] = run_child('fitmex(y, X); fitmex(y, X);');
expect_equal(twice, [loud loud], 'two calls');

outputs = {
  'fitmex(y, X, "-q");', ''
  'fitmex(y, X, "-s 1 -q -c 1");', ''
  'fitmex(y, X, "-q"); fitmex(y, X);', loud
  'fitmex(y, X); fitmex(y, X, "-q");', loud
  'fitmex(y, X, "-q"); fitmex(y, X, "-c 1"); fitmex(y, X, "-q");', loud
};
for i = 1:rows(outputs)
  [status, out] = run_child(outputs{i, 1});
  expect_equal({status, out}, {0, outputs{i, 2}}, outputs{i, 1});
end

[status, out] = run_child('fitmex(y, X, "-v 3 -q");');
assert(status == 0 && !isempty(regexp(out, '^Cross Validation Accuracy = [0-9.]+%\n$', 'once')), out);
