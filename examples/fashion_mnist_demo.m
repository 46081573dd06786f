% FASHION_MNIST_DEMO  Trains every solver type of fitmex on Fashion-MNIST
% (Debian's dataset-fashion-mnist: 28x28 grey images of 10 kinds of
% clothing), predicts the test images with scoremex, prints accuracy and
% training time for each type, and draws what the models learned as PNG
% figures, whose paths it prints.
%
%   fashion_mnist_demo
%   fashion_mnist_demo('name', value, ...)
%
%   'threads', N      threads of the parallel engine (fitmex and scoremex
%                     -n N; default: nproc)
%   'train', n        train every type on at most the first n training
%                     images (default: all 60000)
%   'test', n         predict the first n test images (default: all 10000)
%   'subsets', false  train every type on all images, also those that
%                     train on a subset by default (below)
%   'figures', folder where the figures go (default: fashion_mnist_figures
%                     in the current folder)
%
% Pixels are scaled to [0, 1] and kept as a sparse matrix (zeros left out).
% Every type trains with C = 0.1 and a bias feature.  A type whose training
% on all 60000 images takes far longer than the others, on 15 cores, trains
% on the first images only, so that the whole demo runs in about a minute
% there; its row says so.
%
% Figures: weights.png, the weights of each class of the logistic
% regression model (-s 0) as 28x28 images (1000 x 560 pixels);
% confusion.png, the confusion matrix of the most accurate type on the test
% images (900 x 760); and, where fitmex has the C search (-C),
% cross_validation.png, the cross-validation accuracy against C (800 x 560).
% Drawn off screen with the gnuplot toolkit unless Octave's own (qt) is
% running.
function fashion_mnist_demo(varargin)
  options = demo_options(varargin{:});
  data_dir = '/usr/share/datasets/fashion-mnist';
  [X, y, n_all] = fashion_mnist_read(data_dir, 'train', options.train);
  [X_test, y_test] = fashion_mnist_read(data_dir, 't10k', options.test);
  printf('%d x %d training matrix with %d non-zeros (%.1f%%); %d test images\n', rows(X), ...
         columns(X), nnz(X), 100 * nnz(X) / numel(X), rows(X_test));
  engine = sprintf(' -n %d', options.threads);
  printf('Parallel engine: -n %d\n', options.threads);

  solvers = solver_table(options.subsets);
  n_train = min(rows(X), [solvers{:, 3}]');
  [models, accuracy, predicted] = train_and_test(solvers, n_train, n_all, X, y, X_test, y_test, ...
                                                 engine);
  print_conversion_time(X, y);

  class_names = {'T-shirt/top', 'Trouser', 'Pullover', 'Dress', 'Coat', 'Sandal', 'Shirt', ...
                 'Sneaker', 'Bag', 'Ankle boot'};
  use_offscreen_toolkit();
  if !exist(options.figures, 'dir')
    mkdir(options.figures);
  end
  logistic = find(strcmp(solvers(:, 1), '-s 0'));
  figures = {weights_figure(models{logistic}, class_names, ...
                            sprintf('%s (-s 0), %s', solvers{logistic, 2}, ...
                                    images_text(n_train(logistic), n_all)), ...
                            fullfile(options.figures, 'weights.png'))};
  [~, best] = max(accuracy);
  figures{end + 1} = confusion_figure(y_test, predicted(:, best), class_names, ...
                                      sprintf('%s (%s): %.2f%% of %d test images right', ...
                                              solvers{best, 2}, solvers{best, 1}, accuracy(best), ...
                                              rows(X_test)), ...
                                      fullfile(options.figures, 'confusion.png'));
  figures = [figures, cross_validate(solvers, X, y, n_all, engine, options)];

  printf('\nFigures:\n');
  printf('  %s\n', figures{:});
end

% The solver types: option, name, and the training images of each (at
% most; all with subsets false).  All 60000 where the slowest class of the
% one-against-the-rest trains in a few seconds; fewer for the dual
% coordinate descent of the L2 loss and the L1-regularized types, whose
% slowest class takes 20 to 30 s on all images, and for Crammer and
% Singer's type, whose one problem over all classes runs on one thread.
function solvers = solver_table(subsets)
  solvers = {
    '-s 1', 'L2-regularized L2-loss SVC (dual)',     30000
    '-s 3', 'L2-regularized L1-loss SVC (dual)',     60000
    '-s 2', 'L2-regularized L2-loss SVC (primal)',   60000
    '-s 0', 'L2-regularized logistic regression',    60000
    '-s 4', 'multi-class SVC by Crammer and Singer', 10000
    '-s 5', 'L1-regularized L2-loss SVC',            20000
    '-s 6', 'L1-regularized logistic regression',    30000
  };
  if !subsets
    solvers(:, 3) = {inf};
  end
end

% Trains each type on its first n_train images, predicts the test images,
% and prints a row for each: its images, training time and test accuracy.
function [models, accuracy, predicted] = train_and_test(solvers, n_train, n_all, X, y, X_test, ...
                                                        y_test, engine)
  n_types = rows(solvers);
  printf('\n%-6s %-40s %-22s %12s %14s\n', 'option', 'solver', 'training images', 'train time', ...
         'test accuracy');
  models = cell(n_types, 1);
  accuracy = zeros(n_types, 1);
  predicted = zeros(rows(X_test), n_types);
  for i = 1:n_types
    [labels, instances] = first_images(y, X, n_train(i));
    tic;
    models{i} = fitmex(labels, instances, ['-q -c 0.1 -B 1 ' solvers{i, 1} engine]);
    train_seconds = toc;
    evalc('[predicted(:, i), answer] = scoremex(y_test, X_test, models{i}, engine);');
    accuracy(i) = answer(1);
    printf('%-6s %-40s %-22s %10.2f s %13.2f%%\n', solvers{i, 1}, solvers{i, 2}, ...
           images_text(n_train(i), n_all), train_seconds, accuracy(i));
  end
  if any(n_train < rows(X))
    printf(['Types that train far longer than the others on all images train on a subset, so ' ...
            'that the demo\nruns in about a minute on 15 cores; fashion_mnist_demo(''subsets'', ' ...
            'false) trains them on all.\n']);
  end
end

% The conversion alone: a parameter check that fails right after the
% matrix has been turned into rows.
function print_conversion_time(X, y)
  conversion = inf;
  for attempt = 1:3
    tic;
    evalc('fitmex(y, X, ''-q -B 1 -c 0'');');
    conversion = min(conversion, toc);
  end
  printf(['\nData conversion of the %d training images in a fitmex call (rows from the sparse ' ...
          'matrix): %.3f s\n'], rows(X), conversion);
end

% 5-fold cross-validation of the primal L2-loss SVC on the first 10000
% images: the search over C and its figure where fitmex has it (-C), else
% the accuracy at C = 0.1.  The figures drawn (none or one).
function figures = cross_validate(solvers, X, y, n_all, engine, options)
  figures = {};
  n = min(rows(X), 10000);
  [labels, instances] = first_images(y, X, n);
  cv_options = ['-q -B 1 -s 2 -v 5' engine];
  tic;
  if fitmex_takes('-C -v 2')
    evalc('[best_C, best_cv, c_path] = fitmex(labels, instances, [cv_options '' -C'']);');
    printf(['\nC search of -s 2, 5-fold cross-validation on %s: best C = %g, %.2f%% ' ...
            '(%.2f s)\n'], images_text(n, n_all), best_C, best_cv, toc);
    primal = find(strcmp(solvers(:, 1), '-s 2'));
    figures{end + 1} = search_figure(c_path, best_C, ...
                                     sprintf('%s (-s 2), %s', solvers{primal, 2}, ...
                                             images_text(n, n_all)), ...
                                     fullfile(options.figures, 'cross_validation.png'));
  else
    evalc('cv = fitmex(labels, instances, [cv_options '' -c 0.1'']);');
    printf('\n5-fold cross-validation accuracy of -s 2 on %s: %.2f%% (%.2f s)\n', ...
           images_text(n, n_all), cv, toc);
    printf('This fitmex has no C search (-C): no figure of cross-validation accuracy against C.\n');
  end
end

% The demo's options from name-value pairs, with their defaults.
function options = demo_options(varargin)
  options = struct('threads', nproc(), 'train', inf, 'test', inf, 'subsets', true, 'figures', ...
                   fullfile(pwd(), 'fashion_mnist_figures'));
  if mod(numel(varargin), 2) != 0
    error('fashion_mnist_demo: options come in name-value pairs');
  end
  for k = 1:2:numel(varargin)
    name = varargin{k};
    if !ischar(name) || !isfield(options, name)
      error('fashion_mnist_demo: unknown option %s', disp(name));
    end
    options.(name) = varargin{k + 1};
  end
end

% Whether fitmex answers a call with these options on a tiny problem; it
% answers an option it does not know with its usage and empty matrices.
function taken = fitmex_takes(options)
  labels = [1; 2; 1; 2];
  instances = sparse([1 0; 0 1; 1 0; 0 1]);
  evalc('answer = fitmex(labels, instances, [''-q '' options]);');
  taken = !isempty(answer);
end

% The labels and instances of the first n images (no copy when n covers
% them all).
function [labels, instances] = first_images(labels, instances, n)
  if n < rows(instances)
    labels = labels(1:n);
    instances = instances(1:n, :);
  end
end

function text = images_text(n, n_all)
  text = sprintf('%d images', n);
  if n < n_all
    text = [text ' (subset)'];
  end
end

% Octave's own toolkit draws off screen where it runs; elsewhere (as in
% octave-cli, where no display may exist) gnuplot does.
function use_offscreen_toolkit()
  if !strcmp(graphics_toolkit(), 'qt')
    warning('off', 'Octave:gnuplot-graphics');
    graphics_toolkit('gnuplot');
  end
end

% The weights of each class's pixels as a 28x28 image, one colour scale
% for all: red pixels speak for the class, blue ones against it.
function file = weights_figure(model, class_names, model_text, file)
  pixels = 28 * 28;
  limit = max(max(abs(model.w(:, 1:pixels))));
  f = figure('visible', 'off');
  for k = 1:numel(class_names)
    [row, column] = deal(floor((k - 1) / 5), mod(k - 1, 5));
    ax = axes('position', [0.02 + 0.175 * column, 0.43 - 0.4 * row, 0.16, 0.3]);
    w = model.w(model.Label == k - 1, 1:pixels);
    imagesc(ax, reshape(w, 28, 28)', [-limit, limit]);
    axis(ax, 'image', 'off');
    title(ax, class_names{k});
  end
  set(f, 'colormap', blue_white_red(256));
  % The colour bar of the last image, moved beside all of them; the image
  % keeps the place that the bar would take from it.
  place = get(ax, 'position');
  bar = colorbar(ax);
  set(ax, 'position', place);
  set(bar, 'position', [0.91, 0.05, 0.02, 0.7]);
  ylabel(bar, 'weight');
  figure_title(f, 'Weight of each pixel for each class', model_text);
  print(f, '-dpng', '-S1000,560', file);
  close(f);
end

% Blue through white to red, for values symmetric about zero.
function map = blue_white_red(n)
  t = linspace(-1, 1, n)';
  map = [min(1, 1 + t), 1 - abs(t), min(1, 1 - t)];
end

% The test images by true class (rows) and predicted class (columns): the
% count in each cell, shaded by its share of the true class.
function file = confusion_figure(actual, predicted, class_names, model_text, file)
  n_classes = numel(class_names);
  counts = accumarray([actual + 1, predicted + 1], 1, [n_classes, n_classes]);
  share = counts ./ max(1, sum(counts, 2));
  f = figure('visible', 'off');
  ax = axes('position', [0.2, 0.2, 0.6, 0.66]);
  imagesc(ax, share, [0, 1]);
  set(f, 'colormap', flipud(gray(256)));
  for i = 1:n_classes
    for j = 1:n_classes
      text(ax, j, i, sprintf('%d', counts(i, j)), 'horizontalalignment', 'center', ...
           'fontsize', 8, 'color', [1, 1, 1] * (share(i, j) >= 0.5));
    end
    % Tick labels do not turn with the gnuplot toolkit, so the class names
    % under the columns, and the label under them, are text.
    text(ax, i, n_classes + 0.6, class_names{i}, 'rotation', 40, 'horizontalalignment', ...
         'right', 'verticalalignment', 'top');
  end
  set(ax, 'xtick', 1:n_classes, 'xticklabel', {}, 'ytick', 1:n_classes, 'yticklabel', class_names);
  text(ax, (n_classes + 1) / 2, n_classes + 2.6, 'predicted class', 'horizontalalignment', 'center');
  ylabel(ax, 'true class');
  bar = colorbar(ax);
  ylabel(bar, 'share of the true class');
  figure_title(f, 'Confusion matrix on the test images', model_text);
  print(f, '-dpng', '-S900,760', file);
  close(f);
end

% The C search's path, one row [C, accuracy] for every C it tried: the
% cross-validation accuracy against C.
function file = search_figure(c_path, best_C, model_text, file)
  f = figure('visible', 'off');
  ax = axes('position', [0.12, 0.13, 0.82, 0.7]);
  semilogx(ax, c_path(:, 1), c_path(:, 2), '-o');
  hold(ax, 'on');
  semilogx(ax, best_C, c_path(c_path(:, 1) == best_C, 2), 'r*', 'markersize', 14);
  grid(ax, 'on');
  xlabel(ax, 'C');
  ylabel(ax, '5-fold cross-validation accuracy (%)');
  legend(ax, 'every C tried', 'best C', 'location', 'southeast');
  figure_title(f, 'Cross-validation accuracy against C', model_text);
  print(f, '-dpng', '-S800,560', file);
  close(f);
end

% A title of two lines over the whole figure, in an invisible axes of its
% own (one text per line: the gnuplot toolkit draws no text of several).
function figure_title(f, heading, subheading)
  ax = axes(f, 'position', [0, 0.88, 1, 0.1], 'visible', 'off');
  text(ax, 0.5, 0.75, heading, 'horizontalalignment', 'center', 'fontsize', 12, ...
       'fontweight', 'bold', 'interpreter', 'none');
  text(ax, 0.5, 0.15, subheading, 'horizontalalignment', 'center', 'fontsize', 10, ...
       'interpreter', 'none');
end
