% fitmex: failures with their exact messages, option parsing, the rows
% with the bias node, the "col" layout, labels, and cross-validation.
y = [1; 2; 1; 2];
X = sparse([1 0 1; 0 1 0; 1 1 0; 0 1 1]);
usage = fitmex_usage();
limits = "Error: instance matrix has more instances or features than 32-bit indices can hold\n";
bad_label = "Error: labels must be finite and within the 32-bit integer range\n";

expect_failure(@fitmex, {
  {}, usage
  {y}, usage
  {y, X, '', 'col', 1}, usage
  {int32(y), X}, "Error: label vector and instance matrix must be double\n"
  {y, logical(X)}, "Error: label vector and instance matrix must be double\n"
  {sparse(y), X}, "Error: label vector must not be sparse\n"
  {y, X, '-s 1 -c'}, usage
  {y, X, '-s'}, usage
  {y, X, '-x 1'}, ["unknown option\n" usage]
  {y, X, '- 1'}, ["unknown option\n" usage]
  {y, X, '-v 1'}, ["n-fold cross validation: n must >= 2\n" usage]
  {y, X, '-q -v 0 -s 3'}, ["n-fold cross validation: n must >= 2\n" usage]
  {y, X, 3}, usage
  {y, X, '', 3}, usage
  {y, full(X)}, "Training_instance_matrix must be sparse\n"
  {[1; 2; 1], X}, "Length of label vector does not match # of instances.\n"
  {y, X, '', 'col'}, "Length of label vector does not match # of instances.\n"
  {y, X, '-s 9'}, "Error: unknown solver type\n"
  {y, X, '-s -1'}, "Error: unknown solver type\n"
  {y, X, '-c 0'}, "Error: C <= 0\n"
  {y, X, '-e 0 -c 0'}, "Error: eps <= 0\n"
  {y, X, '-e -1'}, "Error: eps <= 0\n"
  {y, X, '-e -inf'}, "Error: eps <= 0\n"
  {[1; 2; 1], X, '-c 0'}, "Length of label vector does not match # of instances.\nError: C <= 0\n"
  {[1; NaN; 1; 2], X}, bad_label
  {[1; Inf; 1; 2], X}, bad_label
  {[1; 2^31; 1; 2], X}, bad_label
  {[1; -2^31 - 1; 1; 2], X}, bad_label
  {1, sparse(2^31 - 1, 1), '', 'col'}, limits
  {1, sparse(2^31 - 1, 1), '-c 0', 'col'}, [limits "Error: C <= 0\n"]
}, 1);

% Labels at the ends of the 32-bit range, and truncated toward zero.
m = fitmex([2^31 - 0.5; -2^31; 2^31 - 1; -2^31], X, '-q');
assert(m.Label, [2^31 - 1; -2^31]);
m = fitmex([2.7; -1.5; 2.7; -1.5], X, '-q');
assert(m.Label, [2; -1]);
assert(m.w, fitmex([2; -1; 2; -1], X, '-q').w);

% The structure of the default options, with and without the bias node.
m = fitmex(y, X, '-q');
assert({m.Parameters, m.nr_class, m.nr_feature, m.bias, m.Label, size(m.w)}, ...
       {1, 2, 3, -1, [1; 2], [1 3]});
assert(fieldnames(m), {'Parameters'; 'nr_class'; 'nr_feature'; 'bias'; 'Label'; 'w'});
m = fitmex(y, X, '-B 1 -q');
assert({m.nr_feature, m.bias, size(m.w)}, {3, 1, [1 4]});
Z = X;
Z(:, 3) = 0;
m = fitmex(y, Z, '-B 1 -q');
assert({m.nr_feature, size(m.w)}, {3, [1 4]});
assert(m.w(3), 0);

% The bias node: training with -B b equals training on a column of b's.
[yr, Xr] = random_problem(60, 5, [1 2], 1);
for type = [1 3]
  opts = sprintf('-s %d -q', type);
  with_bias = fitmex(yr, Xr, [opts ' -B 0.5']);
  explicit = fitmex(yr, [Xr, sparse(0.5 * ones(60, 1))], opts);
  assert(with_bias.w, explicit.w);
end

% Default tolerances by solver type, and options that take effect.
same = {
  '-s 0', '-s 0 -e 0.01'
  '-s 1', '-s 1 -e 0.1'
  '-s 2', '-s 2 -e 0.01'
  '-s 3', '-s 3 -e 0.1'
  '-s 4', '-s 4 -e 0.1'
  '-s 5', '-s 5 -e 0.01'
  '-s 6', '-s 6 -e 0.01'
  '-e 0.5 -s 3', '-s 3 -e 0.5'
  '-c 2 foo -s 0', '-c 2'
  '-cost 4', '-c 4'
  '-s 0 -s 3', '-s 3'
  '-w1 2 -w1 3', '-w1 6'
  '-q', ''
  '-s 3 -q', '-s 3'
  ['-c 3' repmat(' ', 1, 3000) '-s 3'], '-c 3 -s 3'
  [repmat('-c 1 ', 1, 1500) '-s 3'], '-s 3'
};
for i = 1:rows(same)
  a = fitmex(yr, Xr, ['-q ' same{i, 1}]);
  b = fitmex(yr, Xr, ['-q ' same{i, 2}]);
  assert(isequal(a, b), sprintf('"%s" and "%s" differ', same{i, 1}, same{i, 2}));
end
different = {'-c 4', '-w1 6', '-w2 6', '-s 1 -e 10', '-s 3'};
for i = 1:numel(different)
  assert(!isequal(fitmex(yr, Xr, [different{i} ' -q']).w, fitmex(yr, Xr, '-q').w), different{i});
end
m = fitmex(yr, Xr, '-q -c 2 foo -s 0');
assert(m.Parameters, 1);

% The "col" flag: exactly "col" as the fourth input, nothing else.
reference = fitmex(yr, Xr, '-q');
assert(isequal(fitmex(yr, Xr', '-q', 'col'), reference));
for flag = {'COL', 'col ', ['col' repmat('x', 1, 3000)]}
  assert(isequal(fitmex(yr, Xr, '-q', flag{1}), reference));
end
assert(isequal(fitmex(yr, Xr, 'col'), reference));

% Output shapes: one row for two classes, one per class otherwise, and
% one per class for Crammer-Singer.
[y3, X3] = random_problem(40, 6, [3 1 2], 2);
[y5, X5] = random_problem(50, 6, [5 4 3 2 1], 3);
shapes = {
  y3, X3, '-s 1', [3 6], [3; 1; 2]
  y3, X3, '-s 3 -B 1', [3 7], [3; 1; 2]
  y5, X5, '-s 1', [5 6], [5; 4; 3; 2; 1]
  yr, Xr, '-s 4', [2 5], [1; 2]
  y3, X3, '-s 4 -B 1', [3 7], [3; 1; 2]
  yr, Xr, '-s 0', [1 5], [1; 2]
};
for i = 1:rows(shapes)
  m = fitmex(shapes{i, 1}, shapes{i, 2}, [shapes{i, 3} ' -q']);
  expect_equal(size(m.w), shapes{i, 4}, ['size of w with ' shapes{i, 3}]);
  expect_equal(sort(m.Label), sort(shapes{i, 5}), ['labels with ' shapes{i, 3}]);
  assert(m.nr_class, numel(shapes{i, 5}));
end

% Cross-validation: the accuracy is printed and returned, the same twice.
[text1, acc1] = captured(@() fitmex(yr, Xr, '-v 5 -q'), 1);
[text2, acc2] = captured(@() fitmex(yr, Xr, '-v 5 -q'), 1);
assert(size(acc1{1}), [1 1]);
assert(acc1{1} > 50 && acc1{1} <= 100);
assert(acc1{1}, acc2{1});
assert(text1, sprintf("Cross Validation Accuracy = %g%%\n", acc1{1}));
assert(text2, text1);
