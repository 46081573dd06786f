% Cross-validation with more than one output: the out-of-fold labels,
% values and class order agree with the accuracy, with the labels the
% values point to, and for every thread count; failures answer with empty
% outputs.
[y, X] = random_problem(120, 8, [3 1 2], 5);
y(6:6:end) = 2; % noise, so that folds err
[~, first] = unique(y, 'first');
order = y(sort(first));
for type = 0:6
  options = sprintf('-q -s %d -v 4', type);
  accuracy = fitmex(y, X, options);
  [acc, predicted, values, labels] = fitmex(y, X, options);
  what = sprintf('-s %d', type);
  expect_equal(acc, accuracy, [what ' accuracy']);
  expect_equal(labels, order, [what ' class order']);
  expect_equal(100 * mean(predicted == y), accuracy, [what ' labels against accuracy']);
  % Every fold model knows every class here: the label is that of the
  % largest value.
  [~, best] = max(values, [], 2);
  expect_equal(labels(best), predicted, [what ' labels against values']);
  [acc3, predicted3, values3] = fitmex(y, X, [options ' -n 3']);
  [acc1, predicted1, values1] = fitmex(y, X, [options ' -n 1']);
  expect_equal({acc3, predicted3, values3}, {acc1, predicted1, values1}, [what ' -n 3']);
end

% Two classes: one column, positive for the first label.
[yb, Xb] = random_problem(80, 6, [1 -1], 9);
yb(5:5:end) = -yb(5:5:end);
[~, predicted, values, labels] = fitmex(yb, Xb, '-q -s 2 -v 5');
expect_equal(labels, [yb(1); -yb(1)], 'two-class order');
expect_equal(columns(values), 1, 'two-class columns');
expect_equal(predicted, labels(1 + (values <= 0)), 'two-class sign');

% Probability estimates of the logistic types: a distribution per row.
for type = [0 6]
  [~, predicted, estimates] = fitmex(y, X, sprintf('-q -s %d -v 4 -b 1', type));
  assert(all(abs(sum(estimates, 2) - 1) < 1e-12), 'estimates sum to 1');
  [~, best] = max(estimates, [], 2);
  expect_equal(order(best), predicted, 'labels against estimates');
end
[text, out] = captured(@() fitmex(y, X, '-q -s 1 -v 4 -b 1'), 3);
expect_equal(text, ["probability output is only supported for logistic regression\n" ...
                    "Cross Validation Accuracy = " sprintf('%g', out{1}) "%\n"], ...
             'estimates of a type without them');

expect_failure(@fitmex, {{y, X, '-v 1'}, ["n-fold cross validation: n must >= 2\n" fitmex_usage()]
                         {y(1:3), X, '-v 2'}, "Length of label vector does not match # of instances.\n"}, 4);
