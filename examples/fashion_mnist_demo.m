% FASHION_MNIST_DEMO  Trains several solver types of fitmex on Fashion-MNIST
% (Debian's dataset-fashion-mnist: 28x28 grey images of 10 kinds of
% clothing), predicts the test set with scoremex, and prints accuracy and
% training time for each, a cross-validation accuracy, and the time that
% the conversion of the data into the library's rows takes.
%
% Pixels are scaled to [0, 1] and kept as a sparse matrix (zeros left out).
% fashion_mnist_demo(n_train) trains on the first n_train training images
% (default 5000, so that the demo runs in about a minute on two cores),
% every solver with C = 0.1 and a bias feature; the test set is always
% complete.
function fashion_mnist_demo(n_train)
  if nargin < 1
    n_train = 5000;
  end
  data_dir = '/usr/share/datasets/fashion-mnist';
  [X, y] = fashion_mnist_read(data_dir, 'train');
  [X_test, y_test] = fashion_mnist_read(data_dir, 't10k');
  n_train = min(n_train, rows(X));
  if n_train < rows(X)
    printf('Using a subset: the first %d of %d training images, all %d test images.\n', ...
           n_train, rows(X), rows(X_test));
  end
  X = X(1:n_train, :);
  y = y(1:n_train);
  printf('%d x %d training matrix with %d non-zeros (%.1f%%)\n\n', rows(X), columns(X), nnz(X), ...
         100 * nnz(X) / numel(X));

  solvers = {
    '-s 1', 'L2-regularized L2-loss SVC (dual)'
    '-s 3', 'L2-regularized L1-loss SVC (dual)'
    '-s 2', 'L2-regularized L2-loss SVC (primal)'
    '-s 0', 'L2-regularized logistic regression'
    '-s 4', 'multi-class SVC by Crammer and Singer'
    '-s 5', 'L1-regularized L2-loss SVC'
    '-s 6', 'L1-regularized logistic regression'
  };
  printf('%-6s %-40s %12s %14s\n', 'option', 'solver', 'train time', 'test accuracy');
  train_seconds = zeros(rows(solvers), 1);
  for i = 1:rows(solvers)
    tic;
    model = fitmex(y, X, ['-q -c 0.1 -B 1 ' solvers{i, 1}]);
    train_seconds(i) = toc;
    evalc('[~, accuracy] = scoremex(y_test, X_test, model);');
    printf('%-6s %-40s %10.2f s %13.2f%%\n', solvers{i, 1}, solvers{i, 2}, train_seconds(i), accuracy);
  end

  % The conversion alone: a parameter check that fails right after the
  % matrix has been turned into rows.
  conversion = inf;
  for attempt = 1:3
    tic;
    evalc('fitmex(y, X, ''-q -B 1 -c 0'');');
    conversion = min(conversion, toc);
  end
  printf(['\nData conversion in each fitmex call (rows from the sparse matrix): %.3f s, ' ...
          '%.0f%% to %.0f%% of the training times above\n'], ...
         conversion, 100 * conversion / max(train_seconds), 100 * conversion / min(train_seconds));

  tic;
  evalc('cv = fitmex(y, X, ''-q -c 0.1 -B 1 -s 2 -v 5'');');
  printf('5-fold cross-validation accuracy of -s 2 on the training images: %.2f%% (%.2f s)\n', cv, toc);
end
