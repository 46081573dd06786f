% cost_search(threads, sets, fashion_rows, types): the search for C
% (fitmex -C, which ends in the model trained at the best C) against cold
% cross-validation, side by side in one run.  Each row: the whole search
% with its model, one cold 5-fold -v at the best C it found, and the same
% grid of C run as cold -v calls one after another, all with -n threads
% (threads 0: the serial engine, no -n); then the measures the search is
% held to: search / cold -v at the best C (at most 3), cold grid / search
% (at least 3), and how far the cold accuracy at the chosen C lies below
% the best of the cold grid (at most 0.2 points).  passes is the sum of
% the path's third column, the solvers' passes over the search's steps on
% all the data (the steps on its sample are not in the path).
% Times are min / median of 3 runs of the search and of the cold -v at
% the best C, interleaved so that both meet the same load; the cold grid
% is timed once (its many calls average the load out).  sets is a cell
% array of 'text' (the Debian text set, 41978 x 31269, 20 classes) and
% 'fashion' (the first fashion_rows Fashion-MNIST training images, 10
% classes); types defaults to 0:2.  Run from the repository root after a
% release build:
%   octave-cli --path $PWD/build/release/matlab --path $PWD/examples \
%     --path $PWD/bench --eval "cost_search(8, {'text', 'fashion'}, 20000)"
function cost_search(threads, sets, fashion_rows, types)
  if nargin < 4
    types = 0:2;
  end
  printf('| data | type | steps | passes | best C | search min / median (s) | cold -v at best C min / median (s) | cold grid (s) | search / cold at best | grid / search | below the grid''s best (points) |\n');
  printf('|---|---|---|---|---|---|---|---|---|---|---|\n');
  if any(strcmp(sets, 'text'))
    % The data sets lie beside the repository, in ../shared/data from its root.
    root = fileparts(fileparts(mfilename('fullpath')));
    [y, X] = readsparse(fullfile(root, '..', 'shared', 'data', 'debtext.train.txt'));
    for type = types
      row('Debian text', y, X, type, threads);
    end
  end
  if any(strcmp(sets, 'fashion'))
    [X, y] = fashion_mnist_read('/usr/share/datasets/fashion-mnist', 'train', fashion_rows);
    for type = types
      row(sprintf('Fashion-MNIST %d', fashion_rows), y, X, type, threads);
    end
  end
end

function row(name, y, X, type, threads)
  base = sprintf('-q -s %d -B 1', type);
  if threads > 0
    base = sprintf('%s -n %d', base, threads);
  end
  search = zeros(1, 3);
  cold = zeros(1, 3);
  for r = 1:3
    tic;
    [best_C, path] = searched(y, X, [base ' -C']);
    search(r) = toc;
    tic;
    evalc('fitmex(y, X, sprintf(''%s -v 5 -c %.17g'', base, best_C));');
    cold(r) = toc;
  end
  tic;
  grid = zeros(rows(path), 1);
  for s = 1:rows(path)
    [~, grid(s)] = evalc('fitmex(y, X, sprintf(''%s -v 5 -c %.17g'', base, path(s, 1)));');
  end
  grid_time = toc;
  passes = NaN;
  if columns(path) >= 3
    passes = sum(path(:, 3));
  end
  printf('| %s | %d | %d | %d | %g | %.2f / %.2f | %.2f / %.2f | %.2f | %.2f | %.2f | %.2f |\n', ...
         name, type, rows(path), passes, best_C, min(search), median(search), min(cold), ...
         median(cold), grid_time, median(search) / median(cold), grid_time / median(search), ...
         max(grid) - grid(path(:, 1) == best_C));
end

% The search with the model at the best C (an empty fourth output from a
% module that does not give it).
function [best_C, path] = searched(y, X, options)
  [~, best_C, ~, path, ~] = evalc('fitmex(y, X, options);');
end
