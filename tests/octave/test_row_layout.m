% Instances as rows are read straight from the caller's sparse matrix.
% The rows must be those of the transposed matrix read one instance per
% column ("col"), node for node: every model, cross-validation accuracy
% and prediction is the same.
[y5, X5] = random_problem(40, 6, [1 2 3], 3);
matrices = {
  'empty rows and columns', [1; 2; 1], sparse(3, 0)
  'all-zero rows', [1; 2; 1; 2], sparse([1 0 2; 0 0 0; 0 3 0; 0 0 0])
  'single row', 1, sparse([0 2 0 -1])
  'single column', [1; 2; 2], sparse([1; 0; -3])
  'built out of order', [2; 1; 2], sparse([3 1 2 3 1], [2 3 1 1 1], [5 -1 2 4 7], 3, 4)
  'last column empty', [1; 2], sparse([1 0 0; 0 1 0])
  'random', y5, X5
};
for i = 1:rows(matrices)
  [name, y, X] = matrices{i, :};
  for options = {'-q', '-q -B 1', '-q -s 0 -B 0.5', '-q -s 5', '-q -s 4'}
    what = [name ' ' options{1}];
    by_row = fitmex(y, X, options{1});
    by_column = fitmex(y, X.', options{1}, 'col');
    assert(isequal(by_row, by_column), what);
    if rows(X) >= 2
      [~, cv_row] = captured(@() fitmex(y, X, [options{1} ' -v 2']), 1);
      [~, cv_column] = captured(@() fitmex(y, X.', [options{1} ' -v 2'], 'col'), 1);
      expect_equal(cv_row, cv_column, [what ' -v 2']);
    end
    % Predicted with a model that knows fewer features than the matrix has.
    narrow = fitmex(y, X(:, 1:floor(columns(X) / 2)), options{1});
    for model = {by_row, narrow}
      [text_row, out_row] = captured(@() scoremex(y, X, model{1}), 3);
      [text_column, out_column] = captured(@() scoremex(y, X.', model{1}, '', 'col'), 3);
      expect_equal({text_row, out_row}, {text_column, out_column}, [what ' prediction']);
    end
  end
end
