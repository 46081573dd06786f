% linearfit and linearpredict: a table of bad inputs, each with its error
% identifier and message; for every solver, input type and label type the
% very model of fitmex and the decision values of scoremex; the options by
% name as fitmex's options; cross-validation and the search for C.
y = [1; 2; 1; 2];
X = sparse([1 0 1; 0 1 0; 1 1 0; 0 1 1]);
mdl = linearfit(X, y);
names = 'Solver, C, Bias, ClassWeights, Tolerance, Threads, Verbose, Columns, KFold, SearchC';
solvers = 'logistic, l2svm-dual, l2svm, svm-dual, crammer-singer, l1svm, l1logistic';
whole = @(name, least, example) sprintf( ...
  'linearfit: ''%s'' takes a whole number from %d to 2147483647; got the double %s: pass for example ''%s'', %d', ...
  name, least, '%s', name, example);
expect_error(@linearfit, {
  {X}, 'linear:missingInput', 'linearfit: give the instances X and their labels y, as in mdl = linearfit(X, y)'
  {X, y, 'C'}, 'linear:missingValue', 'linearfit: option ''C'' has no value: give it one, as in linearfit(..., ''C'', VALUE)'
  {X, y, 'C', 1, 'foo'}, 'linear:missingValue', 'linearfit: the options come in Name, Value pairs, but 3 arguments follow the data: the last, the text ''foo'', has no value'
  {X, y, 'Cost', 1}, 'linear:unknownOption', ['linearfit: unknown option ''Cost'': the options are ' names]
  {X, y, '-c 1'}, 'linear:missingValue', 'linearfit: the options come in Name, Value pairs, but 1 arguments follow the data: the last, the text ''-c 1'', has no value'
  {X, y, 3, 4}, 'linear:wrongType', ['linearfit: argument 1 after the data must be an option name (' names '); got the double 3']
  {X, y, 'C', 'abc'}, 'linear:wrongType', 'linearfit: ''C'' takes one real number; got the text ''abc'': pass for example ''C'', 1'
  {X, y, 'C', [1 2]}, 'linear:wrongType', 'linearfit: ''C'' takes one real number; got a 1x2 double: pass for example ''C'', 1'
  {X, y, 'c', 0}, 'linear:outOfRange', 'linearfit: ''C'' must be greater than 0; got the double 0: pass for example ''C'', 1'
  {X, y, 'C', Inf}, 'linear:notFinite', 'linearfit: ''C'' must be finite; got the double Inf: pass for example ''C'', 1'
  {X, y, 'Tolerance', NaN}, 'linear:notFinite', 'linearfit: ''Tolerance'' must be finite; got the double NaN: pass for example ''Tolerance'', 1'
  {X, y, 'Tolerance', 1i}, 'linear:wrongType', 'linearfit: ''Tolerance'' takes one real number; got a 1x1 complex double: pass for example ''Tolerance'', 1'
  {X, y, 'Solver', 'foo'}, 'linear:outOfRange', ['linearfit: ''Solver'' names no solver; got the text ''foo'': the solvers are ' solvers ', or their numbers 0 to 6']
  {X, y, 'Solver', 7}, 'linear:outOfRange', ['linearfit: ''Solver'' takes a whole number from 0 to 6 or a name (' solvers '); got the double 7']
  {X, y, 'Solver', {}}, 'linear:wrongType', ['linearfit: ''Solver'' takes a name (' solvers ') or a number from 0 to 6; got a 0x0 cell: pass for example ''Solver'', ''logistic''']
  {X, y, 'Bias', -1}, 'linear:outOfRange', 'linearfit: ''Bias'' must be 0 or more; got the double -1: pass ''Bias'', false for no bias'
  {X, y, 'Bias', NaN}, 'linear:notFinite', 'linearfit: ''Bias'' must be finite; got the double NaN: pass for example ''Bias'', 1'
  {X, y, 'Bias', 'on'}, 'linear:wrongType', 'linearfit: ''Bias'' takes a number >= 0, true or false; got the text ''on'': pass for example ''Bias'', 1'
  {X, y, 'Threads', 0}, 'linear:outOfRange', sprintf(whole('Threads', 1, 4), '0')
  {X, y, 'Threads', 2.5}, 'linear:outOfRange', sprintf(whole('Threads', 1, 4), '2.5')
  {X, y, 'Threads', 2^31}, 'linear:outOfRange', sprintf(whole('Threads', 1, 4), '2147483648')
  {X, y, 'KFold', 1}, 'linear:outOfRange', sprintf(whole('KFold', 2, 5), '1')
  {X, y, 'Verbose', 'yes'}, 'linear:wrongType', 'linearfit: ''Verbose'' takes true or false; got the text ''yes'': pass ''Verbose'', true'
  {X, y, 'Columns', 2}, 'linear:wrongType', 'linearfit: ''Columns'' takes true or false; got the double 2: pass ''Columns'', true'
  {X, y, 'SearchC', [true true]}, 'linear:wrongType', 'linearfit: ''SearchC'' takes true or false; got a 1x2 logical: pass ''SearchC'', true'
  {X, y, 'ClassWeights', {3, 2}}, 'linear:outOfRange', 'linearfit: ''ClassWeights'' row 1 names the double 3, which is no class of y: the classes are ClassNames = unique(y)'
  {X, y, 'ClassWeights', {2, -1}}, 'linear:outOfRange', 'linearfit: ''ClassWeights'': the factor of row 1 must be greater than 0; got the double -1'
  {X, y, 'ClassWeights', {2, 'x'}}, 'linear:wrongType', 'linearfit: ''ClassWeights'': the factor of row 1 must be a number > 0; got the text ''x'''
  {X, y, 'ClassWeights', [1 Inf]}, 'linear:notFinite', 'linearfit: ''ClassWeights'': factor 2 must be finite; got the double Inf'
  {X, y, 'ClassWeights', [1 2 3]}, 'linear:wrongType', 'linearfit: ''ClassWeights'' takes a cell array of {class, factor} rows or a vector of 2 factors, one per class of unique(y); got a 1x3 double'
  {X, y'}, 'linear:sizeMismatch', 'linearfit: y has 1 row and 4 columns; X has 4 instances (one instance per row): pass y(:)'
  {X, [y y]}, 'linear:sizeMismatch', 'linearfit: y has 4 rows and 2 columns; X has 4 instances (one instance per row): pass y(:)'
  {X, [1; 2; 1]}, 'linear:sizeMismatch', 'linearfit: y has 3 labels; X has 4 instances (one instance per row): give one label per instance'
  {X, y, 'Columns', true}, 'linear:sizeMismatch', 'linearfit: y has 4 labels; X has 3 instances (one instance per column): give one label per instance'
  {X, ['a'; 'b']}, 'linear:sizeMismatch', 'linearfit: y has 2 rows; X has 4 instances (one instance per row): give one row of y per instance'
  {X, [1; NaN; 1; 2]}, 'linear:notFinite', 'linearfit: y holds NaN or Inf; every label must be finite: remove those instances or give them a class'
  {X, {1, 2, 1, 2}}, 'linear:wrongType', 'linearfit: y must hold the labels as real numbers, logical values, a cellstr or the rows of a char matrix; got a 1x4 cell'
  {X, y * 1i}, 'linear:wrongType', 'linearfit: y must hold the labels as real numbers, logical values, a cellstr or the rows of a char matrix; got a 4x1 complex double'
  {int8(full(X)), y}, 'linear:wrongType', 'linearfit: X must be a real matrix of double, single or logical values, one instance per row; got a 4x3 int8: pass double(X)'
  {{X}, y}, 'linear:wrongType', 'linearfit: X must be a real matrix of double, single or logical values, one instance per row; got a 1x1 cell: pass double(X)'
  {X * 1i, y}, 'linear:wrongType', 'linearfit: X must be real; got a 4x3 complex sparse double: pass real(X) or abs(X)'
  {sparse(0, 3), zeros(0, 1)}, 'linear:sizeMismatch', 'linearfit: X has no instances (it is 0x3, one instance per row): give at least one'
  {[X; NaN 0 0], [y; 1]}, 'linear:notFinite', 'linearfit: X holds NaN or Inf, and every value must be finite: replace them, for example X(isnan(X)) = 0'
  {single([full(X); Inf 0 0]), [y; 1]}, 'linear:notFinite', 'linearfit: X holds NaN or Inf, and every value must be finite: replace them, for example X(isnan(X)) = 0'
  {sparse(2^31 - 1, 1), 1, 'Columns', true}, 'linear:tooLarge', 'linearfit: X has more instances or features than 32-bit indices can number (at most 2147483647): split the data'
  {X, ones(4, 1), 'SearchC', true}, 'linear:oneClass', 'linearfit: ''SearchC'' needs instances of at least two classes; y holds one class only'
});

logistic = linearfit(X, y, 'Solver', 'logistic');
expect_error(@linearpredict, {
  {mdl}, 'linear:missingInput', 'linearpredict: give a model and the instances X, as in labels = linearpredict(mdl, X)'
  {struct('w', 1), X}, 'linear:wrongType', 'linearpredict: mdl must be a model of linearfit (or a model structure of fitmex or loadmodel); got a 1x1 struct'
  {[mdl mdl], X}, 'linear:wrongType', 'linearpredict: mdl must be a model of linearfit (or a model structure of fitmex or loadmodel); got a 1x2 struct'
  {mdl, X, 'Probability', true}, 'linear:probabilityUnsupported', 'linearpredict: ''Probability'' needs a model of the solver ''logistic'' or ''l1logistic''; mdl is of ''l2svm-dual'': pass ''Probability'', false'
  {mdl, X, 'Probability'}, 'linear:missingValue', 'linearpredict: option ''Probability'' has no value: give it one, as in linearpredict(..., ''Probability'', VALUE)'
  {mdl, X, 'Threads', -1}, 'linear:outOfRange', 'linearpredict: ''Threads'' takes a whole number from 1 to 2147483647; got the double -1: pass for example ''Threads'', 4'
  {mdl, X, 'Accuracy', 1}, 'linear:unknownOption', 'linearpredict: unknown option ''Accuracy'': the options are Probability, Threads, Columns'
  {logistic, X, 'Probability', 'yes'}, 'linear:wrongType', 'linearpredict: ''Probability'' takes true or false; got the text ''yes'': pass ''Probability'', true'
  {mdl, int32(full(X))}, 'linear:wrongType', 'linearpredict: X must be a real matrix of double, single or logical values, one instance per row; got a 4x3 int32: pass double(X)'
  {mdl, [X; NaN 0 0]}, 'linear:notFinite', 'linearpredict: X holds NaN or Inf, and every value must be finite: replace them, for example X(isnan(X)) = 0'
});
expect_error(@linearmodel, {
  {}, 'linear:missingInput', 'linearmodel: give one model structure, as in mdl = linearmodel(loadmodel(''file.model''))'
  {1}, 'linear:wrongType', 'linearmodel: a model must be a model of linearfit or a model structure of fitmex or loadmodel, with the fields Parameters, nr_class, nr_feature, bias, Label, w; got the double 1'
  {setfield(fitmex(y, X, '-q'), 'Parameters', 9)}, 'linear:outOfRange', 'linearmodel: model.Parameters must be a solver type from 0 to 6; got the double 9'
});

% For every solver, the very model of fitmex with -B 1, and the decision
% values of scoremex; for two classes the second column of the scores is
% the first negated; Weights and Intercept give the scores.
[y3, X3] = random_problem(90, 12, [1 2 3], 4);
[y3, X3] = in_order(y3, X3);
[y2, X2] = random_problem(60, 8, [1 2], 6);
[y2, X2] = in_order(y2, X2);
names = strsplit(solvers, ', ');
for type = 0:6
  for problem = {{y3, X3}, {y2, X2}}
    [yp, Xp] = problem{1}{:};
    what = sprintf('-s %d, %d classes', type, max(yp));
    expected = fitmex(yp, Xp, sprintf('-s %d -B 1 -q', type));
    got = linearfit(Xp, yp, 'Solver', names{type + 1});
    expect_equal(got, linearfit(Xp, yp, 'Solver', type), [what ': by number']);
    fields = fieldnames(expected)';
    expect_equal(fieldnames(got)(1:6)', fields, [what ': the first fields']);
    for field = fields
      expect_equal(got.(field{1}), expected.(field{1}), [what ': ' field{1}]);
    end
    expect_equal({got.Solver, got.C, got.Bias, got.ClassNames}, {names{type + 1}, 1, 1, unique(yp)}, what);
    [~, ~, values] = evalc_scoremex(yp, Xp, expected, '');
    [labels, scores] = linearpredict(got, Xp);
    if columns(values) == 1
      values = [values, -values];
    end
    expect_equal(scores, values, [what ': scores']);
    [~, best] = max(scores, [], 2);
    expect_equal(labels, best, [what ': labels']);
    assert(max(abs(Xp * got.Weights + got.Intercept - scores)(:)) < 1e-12, [what ': weights']);
    if any(type == [0 6])
      [~, ~, probabilities] = evalc_scoremex(yp, Xp, expected, '-b 1');
      [~, p] = linearpredict(got, Xp, 'Probability', true, 'Threads', 3);
      expect_equal(p, probabilities, [what ': probabilities']);
    end
  end
end

% Every type of X and of y trains the same model: labels whose classes
% come in sorted order are the model structure's labels, or their positions.
[yd, Xd] = random_problem(80, 10, [1 2 3], 9);
[yd, Xd] = in_order(yd, Xd);
Xd = round(Xd * 8) / 8;                  % exact in single
reference = fitmex(yd, Xd, '-s 0 -B 1 -q');
texts = {'ant'; 'bee'; 'cat'};
inputs = {
  Xd, 'sparse double'
  full(Xd), 'full double'
  single(full(Xd)), 'full single'
};
labels_of = {
  yd, [1; 2; 3], 'double'
  int16(yd), int16([1; 2; 3]), 'int16'
  single(yd) - 0.5, single([0.5; 1.5; 2.5]), 'single, not whole'
  texts(yd), texts, 'cellstr'
  char(texts(yd)), char(texts), 'char'
};
for i = 1:rows(inputs)
  for j = 1:rows(labels_of)
    what = [inputs{i, 2} ' X, ' labels_of{j, 3} ' y'];
    got = linearfit(inputs{i, 1}, labels_of{j, 1}, 'Solver', 'logistic');
    expect_equal(got.w, reference.w, what);
    expect_equal(got.Label, reference.Label, what);
    expect_equal(got.ClassNames, labels_of{j, 2}, [what ': ClassNames']);
    predicted = linearpredict(got, inputs{i, 1});
    expect_equal(class(predicted), class(labels_of{j, 2}), [what ': type of the labels']);
    [~, ~, values] = evalc_scoremex(yd, Xd, reference, '');
    [~, scores] = linearpredict(got, inputs{i, 1});
    expect_equal(scores, values, [what ': scores']);
  end
end
% Logical instances and labels, and instances by column.
B = Xd != 0;
binary = fitmex(double(yd > 1), double(B), '-s 3 -B 1 -q');
for x = {B, full(B)}
  got = linearfit(x{1}, yd > 1, 'Solver', 'svm-dual');
  expect_equal({got.w, got.ClassNames}, {binary.w, [false; true]}, 'logical X and y');
  expect_equal(class(linearpredict(got, x{1})), 'logical', 'logical labels');
end
got = linearfit(Xd', yd, 'Solver', 'logistic', 'Columns', true);
expect_equal(got.w, reference.w, 'instances by column');
expect_equal(linearpredict(got, Xd', 'Columns', true), linearpredict(got, Xd), 'prediction by column');

% The options by name are fitmex's options; labels need not come in order.
yr = 4 - yd;
options = {
  {'C', 0.25, 'Bias', false, 'Solver', 2}, '-s 2 -c 0.25'
  {'Bias', 0.5, 'Tolerance', 0.5}, '-B 0.5 -e 0.5'
  {'ClassWeights', {3, 2; 1, 0.5}, 'Solver', 'l1svm'}, '-s 5 -B 1 -w3 2 -w1 0.5'
  {'classweights', [0.5 1 2], 'solver', 'l1svm'}, '-s 5 -B 1 -w3 2 -w1 0.5'
  {'Threads', 3, 'Solver', 'crammer-singer'}, '-s 4 -B 1 -n 3'
  {'Bias', true, 'Solver', 'l1logistic', 'C', 4}, '-s 6 -B 1 -c 4'
};
for i = 1:rows(options)
  got = linearfit(Xd, yr, options{i, 1}{:});
  expected = fitmex(yr, Xd, [options{i, 2} ' -q']);
  expect_equal({got.w, got.Label, got.bias}, {expected.w, expected.Label, expected.bias}, options{i, 2});
end
got = linearfit(Xd, yr, options{3, 1}{:});
expect_equal({got.ClassWeights, got.Tolerance, got.Threads}, {[0.5; 1; 2], 0.01, []}, 'settings kept');
[labels, scores] = linearpredict(got, Xd);
[predicted, ~, values] = evalc_scoremex(yr, Xd, fitmex(yr, Xd, [options{3, 2} ' -q']), '');
expect_equal({labels, scores}, {predicted, values(:, [3 2 1])}, 'scores in the order of ClassNames');

% Quiet by default; Verbose prints the solvers' progress.  The progress
% goes to the process's standard output, past the host's capture, so each
% case runs in a child octave-cli whose whole output is compared.
run_child = child_octave('[y, X] = random_problem(60, 5, [1 2], 1);');
[~, loud] = run_child('fitmex(y, X, "-B 1");');
[~, loud_cv] = run_child('fitmex(y, X, "-B 1 -v 3");');
assert(!isempty(strfind(loud, 'optimization finished')), loud);
expect_child_prints(run_child, {
  'linearfit(X, y);', ''
  'linearfit(X, y, "KFold", 3);', ''
  'linearpredict(linearfit(X, y), X);', ''
  'linearfit(X, y, "Verbose", true);', loud
  'linearfit(X, y, "Verbose", true, "KFold", 3);', loud_cv
});

% KFold: fitmex's out-of-fold labels, values and accuracy, and with a
% second output the model of all the data.
for type = [0 4]
  what = sprintf('KFold -s %d', type);
  out = cell(1, 4);
  evalc('[out{:}] = fitmex(yd, Xd, sprintf(''-s %d -B 1 -q -v 4 -n 2'', type));');
  [cv, all_data] = linearfit(Xd, yd, 'Solver', type, 'KFold', 4, 'Threads', 2);
  expect_equal({cv.ClassNames, cv.KFold, cv.Accuracy, cv.Labels}, {unique(yd), 4, out{1}, out{2}}, what);
  values = out{3};
  if columns(values) == 1
    values = [values -values];
  end
  expect_equal(cv.Scores, values(:, out{4}), [what ': scores']);
  expect_equal(all_data.w, fitmex(yd, Xd, sprintf('-s %d -B 1 -q -n 2', type)).w, [what ': the model']);
end
cv = linearfit(Xd, texts(yd), 'KFold', 3);
expect_equal(cv.Labels, texts(fitmex_labels(yd, Xd, '-B 1 -q -v 3')), 'KFold labels in the type of y');

% SearchC: fitmex's path, and the model trained at the best C.
for given = {{}, {'C', 0.5}}
  what = sprintf('SearchC %s', strtrim(evalc('disp(given{1})')));
  start = '';
  if !isempty(given{1})
    start = ' -c 0.5';
  end
  out = cell(1, 3);
  evalc('[out{:}] = fitmex(yd, Xd, [''-s 2 -B 1 -q -C -v 3'' start]);');
  got = linearfit(Xd, yd, 'Solver', 'l2svm', 'SearchC', true, 'KFold', 3, given{1}{:});
  % The classes are coded in sorted order, so the solvers' passes, which
  % follow the order of the classes, may differ from fitmex's.
  expect_equal({got.SearchC.Path(:, 1:2), got.SearchC.BestC, got.SearchC.BestAccuracy}, ...
               {out{3}(:, 1:2), out{1}, out{2}}, what);
  assert(all(got.SearchC.Path(:, 3) >= 1), '%s: the passes of every step', what);
  expect_equal(got.C, out{1}, [what ': C']);
  expect_equal(got.w, fitmex(yd, Xd, sprintf('-s 2 -B 1 -q -c %.17g', out{1})).w, [what ': the model']);
end
