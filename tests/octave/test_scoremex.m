% scoremex: failures with their exact messages, output shapes, options,
% the accuracy text, layouts and test matrices wider than the model.
y = [1; 2; 1; 2];
X = sparse([1 0 1; 0 1 0; 1 1 0; 0 1 1]);
m = fitmex(y, X, '-q');
usage = scoremex_usage();

expect_failure(@scoremex, {
  {y, X}, usage
  {y, X, m, '', 'col', 1}, usage
  {y, X, m, '', 1}, usage
  {y, X, m, 1}, usage
  {int32(y), X, m}, "Error: label vector and instance matrix must be double\n"
  {y, logical(X), m}, "Error: label vector and instance matrix must be double\n"
  {sparse(y), X, m}, "Error: label vector must not be sparse\n"
  {y, X, 5}, "model file should be a struct array\n"
  {y, X, m, '-b'}, usage
  {y, X, m, '-b 1 -b'}, usage
  {y, X, m, '-q 1'}, ["unknown option\n" usage]
  {y, full(X), m}, "Testing_instance_matrix must be sparse\n"
  {y', X, m}, "Length of label vector does not match # of instances.\n"
  {y, X, m, '', 'col'}, "Length of label vector does not match # of instances.\n"
  {[y y], X, m}, "label (1st argument) should be a vector (# of column is 1).\n"
}, 3);
expect_failure(@scoremex, {{y, X, 5}, "model file should be a struct array\n"}, 1);

% The accuracy: predicted [1; 2; 1; 2]; a label of 2.5 is never correct.
[text, out] = captured(@() scoremex([1; 2; 2; 2], X, m), 3);
expect_equal(text, "Accuracy = 75% (3/4)\n", 'accuracy text');
expect_equal(out, {[1; 2; 1; 2], 75, out{3}}, 'outputs');
[text, out] = captured(@() scoremex([1; 2.5; 1; 2], X, m), 2);
expect_equal({text, out{2}}, {"Accuracy = 75% (3/4)\n", 75}, 'non-integer label');

% Fewer outputs requested: only those are made, with the same contents.
[p, a, d] = scoremex(y, X, m);
[p1] = scoremex(y, X, m);
[p2, a2] = scoremex(y, X, m);
expect_equal({p1, p2, a2}, {p, p, a}, 'fewer outputs');

% No instances: empty outputs of the right widths and an accuracy of 0/0.
[text, out] = captured(@() scoremex(zeros(0, 1), sparse(0, 3), m), 3);
assert(!isempty(regexp(text, '^Accuracy = -?nan% \(0/0\)\n$', 'once')), text);
expect_equal({size(out{1}), isnan(out{2}), size(out{3})}, {[0 1], true, [0 1]}, 'no instances');

% Output shapes and contents by model type and -b.
[y3, X3] = random_problem(40, 6, [3 1 2], 2);
[y2, X2] = random_problem(60, 5, [1 2], 1);
no_prob = "probability output is only supported for logistic regression\n";
shapes = {
  % labels, instances, training options, -b option, columns of output 3, printed before the accuracy
  y3(1:10), X3(1:10, :), '-s 1', '', 3, ''
  y3, X3, '-s 3 -B 1', '-b 1', 3, no_prob
  y2, X2, '-s 2', '', 1, ''
  y2, X2, '-s 2', '-b 1', 1, no_prob
  y2, X2, '-s 1', '-b 2', 1, no_prob
  y2, X2, '-s 0', '', 1, ''
  y2, X2, '-s 0', '-b 0', 1, ''
  y2, X2, '-s 0', '-b x', 1, ''
  y2, X2, '-s 0', '-b 1', 2, ''
  y2, X2, '-s 0', '-b 2', 2, ''
  y3, X3, '-s 0', '-b 1', 3, ''
  y2, X2, '-s 4', '', 2, ''
  y3, X3, '-s 4', '', 3, ''
  y2, X2, '-s 1', 'col', 1, ''
};
for i = 1:rows(shapes)
  [labels, instances, train_opts, opts, ncols, before] = shapes{i, :};
  what = sprintf('case %d (%s, %s)', i, train_opts, opts);
  model = fitmex(labels, instances, ['-q ' train_opts]);
  l = rows(labels);
  [text, out] = captured(@() scoremex(labels, instances, model, opts), 3);
  [p, acc, v] = out{:};
  correct = sum(p == labels);
  expect_equal(text, [before sprintf("Accuracy = %g%% (%d/%d)\n", 100 * correct / l, correct, l)], [what ' text']);
  expect_equal({size(p), size(acc), size(v)}, {[l 1], [1 1], [l ncols]}, [what ' sizes']);
  if model.nr_class == 2 && !strncmp(opts, '-b', 2)
    expect_equal(p, model.Label(2 - (v(:, 1) > 0)), [what ' label from the first value']);
  end
  if ncols == model.nr_class && model.nr_class > 2
    [~, best] = max(v, [], 2);
    expect_equal(p, model.Label(best), [what ' label of the largest value']);
  end
end

% Probabilities of a two-class logistic model: rows sum to 1, column 1
% belongs to Label(1) and is the sigmoid of the decision value.
model = fitmex(y2, X2, '-q -s 0');
[p, ~, prob] = scoremex(y2, X2, model, '-b 1');
[~, ~, dec] = scoremex(y2, X2, model);
assert(max(abs(sum(prob, 2) - 1)) < 1e-12);
assert(max(abs(prob(:, 1) - 1 ./ (1 + exp(-dec)))) < 1e-12);
expect_equal(p, model.Label(2 - (prob(:, 1) > 0.5)), 'label of the larger probability');

% Decision values are the weights times the instance and the bias.
model = fitmex(y3, X3, '-q -s 1 -B 0.5');
[~, ~, dec] = scoremex(y3, X3, model);
assert(max(max(abs(dec - [X3, 0.5 * ones(rows(X3), 1)] * model.w'))) < 1e-12);

% Layouts and widths: the default layout and "col" agree, and features
% beyond the model's are dropped, with and without the bias.
wide = [X3, sparse(rand(rows(X3), 4) .* (rand(rows(X3), 4) < 0.5))];
for train_opts = {'-s 1', '-s 1 -B 1', '-s 3 -B 0.25'}
  model = fitmex(y3, X3, ['-q ' train_opts{1}]);
  [p, a, d] = scoremex(y3, X3, model);
  reference = {p, a, d};
  for args = {{wide}, {X3', '', 'col'}, {wide', '', 'col'}, {wide, 'col'}, {wide, '-b 0'}}
    [p, a, d] = scoremex(y3, args{1}{1}, model, args{1}{2:end});
    expect_equal({p, a, d}, reference, [train_opts{1} ' with other layout or width']);
  end
end

% Option strings and flags longer than any fixed buffer.
model = fitmex(y2, X2, '-q -s 0');
[~, ~, v] = scoremex(y2, X2, model, [repmat(' ', 1, 5000) '-b 1']);
expect_equal(columns(v), 2, 'long option string');
[~, ~, v] = scoremex(y2, X2, model, [repmat('-b 0 ', 1, 1500) '-b 1']);
expect_equal(columns(v), 2, 'many tokens');
[p, a, d] = scoremex(y2, X2', model, '', ['col' repmat(' ', 1, 3000)]);
assert(isempty(p));
