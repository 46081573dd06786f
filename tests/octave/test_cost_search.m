% fitmex -C: the search for C prints a line per C and the best, returns
% the best C, its accuracy, the path (C on the doubling grid in increasing
% order, accuracy, passes) and the model trained at the best C; its first
% step is the -v of its first C, -c sets that C, -v n its folds; with -n it
% is the same for every thread count; bad calls get their messages and
% empty answers.
[y, X] = random_problem(150, 20, [3 1 2], 5);
usage = fitmex_usage();
line = @(C, accuracy) sprintf("C = %g Cross Validation Accuracy = %g%%\n", C, accuracy);

expect_failure(@fitmex, {
  {y, X, '-C -v 1'}, ["n-fold cross validation: n must >= 2\n" usage]
  {y, X, '-v 1 -C -s 4'}, ["n-fold cross validation: n must >= 2\n" usage]
  {ones(6, 1), X(1:6, :), '-C'}, "Error: the search for C needs instances of at least two classes\n"
  {y, X, '-C -c 0'}, "Error: C <= 0\n"
}, 3);

for type = 0:6
  options = sprintf('-q -s %d -B 1 -C', type);
  [text, out] = captured(@() fitmex(y, X, options), 3);
  [best_C, best_accuracy, path] = out{:};
  what = sprintf('-s %d', type);
  assert(columns(path) == 3 && rows(path) >= 3, [what ': path of at least three steps']);
  doublings = log2(path(2:end, 1) / path(1, 1));
  assert(all(doublings == round(doublings)) && all(diff([0; doublings]) > 0), ...
         [what ': C on the doubling grid, increasing']);
  assert(all(path(:, 3) > 0 & path(:, 3) == round(path(:, 3))), [what ': passes']);
  first_highest = find(path(:, 2) == max(path(:, 2)), 1);
  expect_equal([best_C best_accuracy], path(first_highest, 1:2), [what ' best']);
  expected = '';
  for s = 1:rows(path)
    expected = [expected line(path(s, 1), path(s, 2))];
  end
  expected = [expected sprintf("Best C = %g Cross Validation Accuracy = %g%%\n", best_C, best_accuracy)];
  expect_equal(text, expected, [what ' printed']);

  % The first step is the cold cross-validation at the first C.
  first = sprintf('-q -s %d -B 1 -c %.17g', type, path(1, 1));
  [~, cv] = captured(@() fitmex(y, X, [first ' -v 5']), 1);
  expect_equal(cv{1}, path(1, 2), [what ' first step']);

  % -c sets the first C; -v n the folds.
  [~, given] = captured(@() fitmex(y, X, [options ' -c 0.375 -v 3']), 3);
  expect_equal(given{3}(1, 1), 0.375, [what ' -c']);
  [~, cv3] = captured(@() fitmex(y, X, sprintf('-q -s %d -B 1 -c 0.375 -v 3', type)), 1);
  expect_equal(given{3}(1, 2), cv3{1}, [what ' -v 3']);

  [text1, out1] = captured(@() fitmex(y, X, [options ' -n 1']), 3);
  for n = [2 5]
    [text_n, out_n] = captured(@() fitmex(y, X, sprintf('%s -n %d', options, n)), 3);
    expect_equal({text_n, out_n}, {text1, out1}, sprintf('%s -n %d', what, n));
  end
end

% Fewer outputs get the first ones; the fourth is the model that -c at
% the best C trains, with and without -n.
[~, one] = captured(@() fitmex(y, X, '-q -C'), 1);
[~, four] = captured(@() fitmex(y, X, '-q -C'), 4);
expect_equal(four{1}, one{1}, 'best C alone');
[~, trained] = captured(@() fitmex(y, X, sprintf('-q -c %.17g', four{1})), 1);
expect_equal(four{4}, trained{1}, 'fourth output');
[~, four] = captured(@() fitmex(y, X, '-q -s 2 -n 3 -C'), 4);
[~, trained] = captured(@() fitmex(y, X, sprintf('-q -s 2 -n 3 -c %.17g', four{1})), 1);
expect_equal(four{4}, trained{1}, 'fourth output, -n 3');
