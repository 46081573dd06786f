% The thread count -n: the parallel engine's models, cross-validation
% accuracies and printed progress are the same for every count, and so
% are the predictions, which are those of one thread; a count that is not
% a whole number >= 1 is refused.
[y, X] = random_problem(300, 14, [4 1 3 2 5], 7);

for type = 0:6
  base = sprintf('-s %d -e 0.01 -B 1', type);
  [text1, out1] = captured(@() fitmex(y, X, [base ' -n 1']), 1);
  [cv_text1, cv1] = captured(@() fitmex(y, X, [base ' -v 4 -n 1']), 1);
  for n = [2 3 8]
    what = sprintf('%s -n %d', base, n);
    [text, out] = captured(@() fitmex(y, X, sprintf('%s -n %d', base, n)), 1);
    expect_equal(out, out1, [what ' model']);
    expect_equal(text, text1, [what ' progress']);
    [cv_text, cv] = captured(@() fitmex(y, X, sprintf('%s -v 4 -n %d', base, n)), 1);
    expect_equal({cv_text, cv}, {cv_text1, cv1}, [what ' -v 4']);
  end
  % Instances as columns are read into the same rows.
  [~, by_column] = captured(@() fitmex(y, X.', [base ' -n 3'], 'col'), 1);
  expect_equal(by_column, out1, [base ' col']);

  model = out1{1};
  probability = {'', '-b 1'}{1 + (type == 0 || type == 6)};
  [serial_text, serial] = captured(@() scoremex(y, X, model, probability), 3);
  for n = [1 2 8]
    options = sprintf('%s -n %d', probability, n);
    [text, out] = captured(@() scoremex(y, X, model, options), 3);
    expect_equal({text, out}, {serial_text, serial}, [base ' scoremex ' options]);
    [text, out] = captured(@() scoremex(y, X.', model, options, 'col'), 3);
    expect_equal({text, out}, {serial_text, serial}, [base ' scoremex col ' options]);
  end
end

bad_count = "Error: -n takes a number of threads >= 1\n";
cases = {};
for value = {'0', '-1', 'abc', '2x', '1.5', '99999999999', ''}
  cases(end + 1, :) = {{y, X, ['-n ' value{1}]}, [bad_count fitmex_usage()]};
end
cases{end, 2} = fitmex_usage(); % -n without a value
expect_failure(@fitmex, cases, 1);
cases = {};
for value = {'0', '-3', 'many'}
  cases(end + 1, :) = {{y, X, out1{1}, ['-n ' value{1}]}, [bad_count scoremex_usage()]};
end
expect_failure(@scoremex, cases, 3);
