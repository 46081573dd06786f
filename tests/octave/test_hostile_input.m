% Hostile input: arrays, options and structures that once read freed or
% foreign memory, allocated without bound, raised through the modules or
% hung the solvers.  Each is refused with one message and empty answers.
y = [1; 2; 1; 2];
X = sparse([1 0 1; 0 1 0; 1 1 0; 0 1 1]);
m = fitmex(y, X, '-q');
[yr, Xr] = random_problem(60, 5, [1 2], 1);
usage = fitmex_usage();
length_message = "Length of label vector does not match # of instances.\n";
column_message = "label (1st argument) should be a vector (# of column is 1).\n";
complex_message = "Error: label vector and instance matrix must not be complex\n";
non_finite = "Error: instance matrix must not hold NaN or Inf\n";
prefix = "Error: can't read model: ";
with = @(field, value) setfield(m, field, value);

% Labels must hold exactly one value per instance: rows without values,
% or more values than rows, are not labels of the instances.
expect_failure(@fitmex, {
  {zeros(4, 0), X}, length_message
  {zeros(4, 0, 2), X}, length_message
  {[y y], X}, length_message
  {cat(3, y, y), X}, length_message
  {zeros(3, 0), X', '', 'col'}, length_message
}, 1);
expect_failure(@scoremex, {
  {zeros(4, 0), X, m}, column_message
  {zeros(4, 0, 2), X, m}, column_message
  {cat(3, y, y), X, m}, column_message
  {zeros(3, 0), X, m}, length_message
}, 3);
% No values for no instances are still the labels of none.
expect_equal(fitmex(zeros(0, 3), sparse(0, 4), '-q').nr_class, 0, 'labels of no instances');

% Complex arrays are refused before any of their values is read: the host
% converts a complex array's storage when its values are asked for.
expect_failure(@fitmex, {
  {y, X * 1i}, complex_message
  {y, X' * 1i, '', 'col'}, complex_message
  {y * 1i, X}, complex_message
  {complex(y, 0), X}, complex_message
}, 1);
expect_failure(@scoremex, {
  {y, X * 1i, m}, complex_message
  {y, X' * 1i, m, '', 'col'}, complex_message
  {complex(y, 0), X, m}, complex_message
}, 3);
complex_fields = {
  with('Parameters', complex(1, 0)), 'field 1 ("Parameters") is complex'
  with('nr_class', 2i), 'field 2 ("nr_class") is complex'
  with('nr_feature', complex(3, 0)), 'field 3 ("nr_feature") is complex'
  with('bias', -1i), 'field 4 ("bias") is complex'
  with('Label', m.Label * 1i), 'field 5 ("Label") is complex'
  with('w', complex(m.w, 1)), 'field 6 ("w") is complex'
};
calls = cellfun(@(s) {y, X, s}, complex_fields(:, 1), 'UniformOutput', false);
texts = cellfun(@(t) [prefix t "\n"], complex_fields(:, 2), 'UniformOutput', false);
expect_failure(@scoremex, [calls, texts], 3);

% Integer options beyond the int range saturate where a cast would wrap
% them round to 1, 1 and 2; as before, they are read up to the first
% character that is not a digit.
expect_failure(@fitmex, {
  {y, X, '-s 4294967297'}, "Error: unknown solver type\n"
  {y, X, '-s -4294967295'}, "Error: unknown solver type\n"
  {y, X, '-v -4294967294'}, ["n-fold cross validation: n must >= 2\n" usage]
  {y, X, '-v 1e9'}, ["n-fold cross validation: n must >= 2\n" usage]
}, 1);
% A weight for label 4294967297 names no class (not class 1).
reference = fitmex(yr, Xr, '-q');
assert(isequal(fitmex(yr, Xr, '-q -w4294967297 5'), reference));
assert(!isequal(fitmex(yr, Xr, '-q -w1 5').w, reference.w));
logistic = fitmex(yr, Xr, '-q -s 0');
[~, ~, v] = scoremex(yr, Xr, logistic, '-b 4294967296');
expect_equal(columns(v), 2, '-b beyond the int range');
% A fold count beyond the instances, up to the largest int, is
% leave-one-out.
[~, leave_one_out] = captured(@() fitmex(yr, Xr, sprintf('-q -v %d', rows(yr))), 1);
leave_one_out = leave_one_out{1};
for folds = {'2147483647', '4294967298', '99999999999999999999'}
  [text, acc] = captured(@() fitmex(yr, Xr, ['-q -v ' folds{1}]), 1);
  expected = sprintf("Cross Validation Accuracy = %g%%\n", leave_one_out);
  expect_equal({text, acc{1}}, {expected, leave_one_out}, ['-v ' folds{1}]);
end

% A structure without classes but with labels or weights is refused; the
% model of no instances (no labels, no weights) is read however many
% features it claims, since each row takes only the nodes its instance has.
no_class = setfield(with('nr_class', 0), 'nr_feature', 2147483645);
expect_failure(@scoremex, {
  {y, X, no_class}, [prefix "\"Label\" holds values but \"nr_class\" is 0\n"]
  {y, X, setfield(no_class, 'Label', [])}, [prefix "\"w\" holds values but \"nr_class\" is 0\n"]
}, 3);
no_instances = setfield(setfield(no_class, 'Label', []), 'w', []);
[text, out] = captured(@() scoremex(y, X, no_instances), 3);
expect_equal({text, out{:}}, {"Accuracy = 0% (0/4)\n", zeros(4, 1), 0, zeros(4, 0)}, ...
             'widest model of no instances');

% An allocation of the host that fails inside a module ends the call with
% the host's message and empty answers.  The call runs in a child process,
% where the sanitizer runtime, when preloaded, is told to let the
% allocation fail rather than stop the process.
mex_dir = fileparts(which('scoremex'));
helper_dir = fileparts(mfilename('fullpath'));
octave = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
n = 5e6; % n x n decision values: more bytes than an address space holds
call = sprintf(['addpath("%s", "%s"); n = %d; ' ...
                'm = struct("Parameters", 1, "nr_class", n, "nr_feature", 1, "bias", -1, ' ...
                '"Label", (1:n)(:), "w", zeros(1, n)); ' ...
                'expect_failure(@scoremex, {{zeros(n, 1), sparse(n, 1), m}, ' ...
                '"Error: scoremex: failed to allocate %d bytes of memory\\n"}, 3); ' ...
                'printf("passed\\n");'], ...
               mex_dir, helper_dir, n, 8 * n * n);
sanitizer_options = getenv('ASAN_OPTIONS');
setenv('ASAN_OPTIONS', [sanitizer_options ':allocator_may_return_null=1']);
[status, output] = system(sprintf('"%s" --norc --no-history --quiet --eval ''%s''', octave, call));
setenv('ASAN_OPTIONS', sanitizer_options);
expect_equal({status, output}, {0, "passed\n"}, 'failed allocation of the host');

% The modules read the rows from the caller's matrix as it is stored: a
% "transpose" of the user's, first on the path, that fails or answers with
% anything else, changes nothing.
warning('off', 'Octave:shadowed-function');
[~, expected] = captured(@() scoremex(y, X, m), 3);
transpositions = {
  'error("no transposition here");'
  'r = x;'
  'r = 1;'
};
for i = 1:rows(transpositions)
  folder = tempname();
  mkdir(folder);
  file = fopen(fullfile(folder, 'transpose.m'), 'w');
  fprintf(file, 'function r = transpose(x)\n  %s\nend\n', transpositions{i});
  fclose(file);
  addpath(folder);
  unwind_protect
    assert(isequal(fitmex(y, X, '-q'), m), transpositions{i});
    [~, out] = captured(@() scoremex(y, X, m), 3);
    expect_equal(out, expected, transpositions{i});
  unwind_protect_cleanup
    rmpath(folder);
    confirm_recursive_rmdir(false, 'local');
    rmdir(folder, 's');
  end_unwind_protect
end

% Values that are not numbers: refused in the instances of both modules
% (the trust-region solvers never converge on them, and a prediction from
% them would be counted without being one), and as C or eps.
with_nan = X;
with_nan(2, 2) = NaN;
with_inf = X;
with_inf(3, 1) = Inf;
nan_beyond_model = [X, sparse([0; NaN; 0; 0])];
expect_failure(@fitmex, {
  {y, with_nan}, non_finite
  {y, with_nan, '-s 2'}, non_finite
  {y, with_inf, '-s 0'}, non_finite
  {y, -with_inf}, non_finite
  {y, with_nan', '', 'col'}, non_finite
  {y, X, '-c nan'}, "Error: C is not a finite number\n"
  {y, X, '-s 2 -c inf'}, "Error: C is not a finite number\n"
  {y, X, '-s 0 -e nan'}, "Error: eps is not a finite number\n"
  {y, X, '-s 2 -e inf'}, "Error: eps is not a finite number\n"
}, 1);
expect_failure(@scoremex, {
  {y, with_nan, m}, non_finite
  {y, with_inf, m}, non_finite
  {y, with_nan', m, '', 'col'}, non_finite
  {y, nan_beyond_model, m}, non_finite
  {y, with_nan, logistic, '-b 1'}, non_finite
}, 3);
assert(!isempty(strfind(evalc('help scoremex'), 'a matrix that holds NaN or')));

% Finite values at the edges of the double range once hung the
% trust-region solvers (in the outer loop or in conjugate gradient); every
% call now returns a model.  A class weight that is not a number is
% refused like C.
extremes = {
  {[1; -1], sparse([1; -1]), '-q -s 0 -c 1e-308'}
  {[1; -1], sparse([1; -1]), '-q -s 0 -c 1e308'}
  {[1; -1], sparse([1; -1]) * 1e-320, '-q -s 2'}
  {[1; -1], sparse([1; -1]) * 1e200, '-q -s 2'}
  {[1; 1; -1], sparse([-1e308; 1e308; -2]), '-q -s 2'}
  {[1; 1; -1], sparse([-1e308; 1e308; -2]), '-q -s 0'}
};
for i = 1:rows(extremes)
  [~, out] = captured(@() fitmex(extremes{i}{:}), 1);
  assert(isstruct(out{1}) && numel(fieldnames(out{1})) == 6, 'extreme case %d', i);
end
expect_failure(@fitmex, {
  {y, X, '-q -s 0 -w1 nan'}, "Error: a class weight is not a finite number\n"
}, 1);
