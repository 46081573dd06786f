% cost_search(threads, sets, fashion_rows): the search for C (fitmex -C)
% against cold cross-validation, side by side in one run, for types 0, 1
% and 2.  Each row: the whole search, one cold 5-fold -v at the best C it
% found, and the same grid of C run as cold -v calls one after another,
% all with -n threads; then the two ratios the search is held to (search /
% cold -v at the best C, at most 3; cold grid / search, at least 3).
% Times are min / median of 3 runs of the search and of the cold -v at
% the best C, interleaved so that both meet the same load; the cold grid
% is timed once (its many calls average the load out).  sets is a cell
% array of 'text' (the Debian text set, 41978 x 31269, 20 classes) and
% 'fashion' (the first fashion_rows Fashion-MNIST training images, 10
% classes).  Run from the repository root after a release build:
%   octave-cli --path $PWD/build/release/matlab --path $PWD/examples \
%     --path $PWD/bench --eval "cost_search(8, {'text', 'fashion'}, 20000)"
function cost_search(threads, sets, fashion_rows)
  printf('| data | type | steps | best C | search min / median (s) | cold -v at best C min / median (s) | cold grid (s) | search / cold at best | grid / search |\n');
  printf('|---|---|---|---|---|---|---|---|---|\n');
  if any(strcmp(sets, 'text'))
    [y, X] = readsparse('/work/shared/data/debtext.train.txt');
    for type = 0:2
      row('Debian text', y, X, type, threads);
    end
  end
  if any(strcmp(sets, 'fashion'))
    [X, y] = fashion_mnist_read('/usr/share/datasets/fashion-mnist', 'train');
    name = sprintf('Fashion-MNIST %d', fashion_rows);
    for type = 0:2
      row(name, y(1:fashion_rows), X(1:fashion_rows, :), type, threads);
    end
  end
end

function row(name, y, X, type, threads)
  base = sprintf('-q -s %d -B 1 -n %d', type, threads);
  search = zeros(1, 3);
  cold = zeros(1, 3);
  for r = 1:3
    tic;
    [~, best_C, ~, path] = evalc('fitmex(y, X, [base '' -C'']);');
    search(r) = toc;
    tic;
    evalc('fitmex(y, X, sprintf(''%s -v 5 -c %.17g'', base, best_C));');
    cold(r) = toc;
  end
  tic;
  for s = 1:rows(path)
    evalc('fitmex(y, X, sprintf(''%s -v 5 -c %.17g'', base, path(s, 1)));');
  end
  grid = toc;
  printf('| %s | %d | %d | %g | %.2f / %.2f | %.2f / %.2f | %.2f | %.2f | %.2f |\n', name, type, ...
         rows(path), best_C, min(search), median(search), min(cold), median(cold), grid, ...
         median(search) / median(cold), grid / median(search));
end
