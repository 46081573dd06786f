% parallel_engine(threads, sections): the modules' serial engine against
% the parallel engine with -n threads (and -n 1), side by side in one run.
% Prints one table row per case: min and median wall time of each engine
% and the speedup of the medians.  sections is a cell array of some of
%   'train'    full Fashion-MNIST (60000 x 784, 10 classes), types 0 to 6
%   'cv'       5-fold cross-validation on the same data, types 1 and 2
%   'text'     the Debian text set (41978 x 31269, 20 classes), types 0 to 3
%   'predict'  scoremex on the 10000 Fashion-MNIST test images
%   'balance'  the time of each class's sub-problem of types 1, 3, 5 and 6
%              on Fashion-MNIST, and the speedup their imbalance allows
%   'textbalance'  the same for types 0 to 3 on the Debian text set
% Run from the repository root after a release build:
%   octave-cli --path $PWD/build/release/matlab --path $PWD/examples \
%     --path $PWD/bench --eval "parallel_engine(15, {'train'})"
function parallel_engine(threads, sections)
  fashion = '/usr/share/datasets/fashion-mnist';
  if any(strcmp(sections, 'train')) || any(strcmp(sections, 'cv')) || any(strcmp(sections, 'balance'))
    [X, y] = fashion_mnist_read(fashion, 'train');
  end
  n = sprintf(' -n %d', threads);
  printf('| case | serial min / median (s) | -n 1 min / median (s) | %s min / median (s) | speedup |\n', strtrim(n));
  printf('|---|---|---|---|---|\n');
  if any(strcmp(sections, 'train'))
    for type = 0:6
      base = sprintf('-q -s %d -c 0.1 -B 1', type);
      one = {};
      if any(type == [1 2])
        one = {[base ' -n 1']};
      end
      row(sprintf('Fashion-MNIST train, -s %d', type), ...
          @(o) fitmex(y, X, o), base, one, [base n], 2);
    end
  end
  if any(strcmp(sections, 'cv'))
    for type = [1 2]
      base = sprintf('-q -s %d -c 0.1 -B 1 -v 5', type);
      row(sprintf('Fashion-MNIST 5-fold CV, -s %d', type), ...
          @(o) fitmex(y, X, o), base, {}, [base n], 1);
    end
  end
  if any(strcmp(sections, 'text'))
    [yt, Xt] = readsparse('/work/shared/data/debtext.train.txt');
    for type = 0:3
      base = sprintf('-q -s %d -B 1', type);
      row(sprintf('Debian text train, -s %d', type), ...
          @(o) fitmex(yt, Xt, o), base, {}, [base n], 3);
    end
  end
  if any(strcmp(sections, 'predict'))
    [Xtest, ytest] = fashion_mnist_read(fashion, 't10k');
    [Xs, ys] = fashion_mnist_read(fashion, 'train');
    model = fitmex(ys(1:5000), Xs(1:5000, :), '-q -s 0 -c 0.1 -B 1 -n 4');
    predict = @(o) quiet_scoremex(ytest, Xtest, model, o);
    row('scoremex, 10000 test images, -b 1', predict, '-b 1', {'-b 1 -n 1'}, ['-b 1' n], 7);
  end
  if any(strcmp(sections, 'balance'))
    for type = [1 3 5 6]
      balance('Fashion-MNIST', X, y, sprintf('-q -s %d -c 0.1 -B 1', type), threads);
    end
  end
  if any(strcmp(sections, 'textbalance'))
    [yt, Xt] = readsparse('/work/shared/data/debtext.train.txt');
    for type = 0:3
      balance('Debian text', Xt, yt, sprintf('-q -s %d -B 1', type), threads);
    end
  end
end

% Times fn(serial) and fn(parallel) repeats times each, interleaved so that
% both meet the same load, and fn on each of the -n 1 options.
function row(name, fn, serial, one, parallel, repeats)
  t_serial = zeros(1, repeats);
  t_parallel = zeros(1, repeats);
  t_one = zeros(1, repeats);
  for r = 1:repeats
    tic; fn(serial); t_serial(r) = toc;
    tic; fn(parallel); t_parallel(r) = toc;
    if !isempty(one)
      tic; fn(one{1}); t_one(r) = toc;
    end
  end
  one_text = 'not measured';
  if !isempty(one)
    one_text = sprintf('%.2f / %.2f', min(t_one), median(t_one));
  end
  printf('| %s | %.2f / %.2f | %s | %.2f / %.2f | %.1fx |\n', name, min(t_serial), ...
         median(t_serial), one_text, min(t_parallel), median(t_parallel), ...
         median(t_serial) / median(t_parallel));
end

% Times each class's sub-problem on its own: one class against the rest
% is trained alone.  The pool hands the classes out in order, each to the
% first thread that is free; that schedule's end bounds the speedup.
function balance(name, X, y, options, threads)
  labels = unique(y, 'stable');
  seconds = zeros(1, numel(labels));
  for k = 1:numel(labels)
    tic;
    fitmex(2 * (y == labels(k)) - 1, X, options);
    seconds(k) = toc;
  end
  free_at = zeros(1, threads);
  for k = 1:numel(seconds)
    [start, t] = min(free_at);
    free_at(t) = start + seconds(k);
  end
  bound = sum(seconds) / max(free_at);
  printf('%s %s, class sub-problems (s): %s; sum %.2f, longest %.2f: at most %.1fx on %d threads\n', ...
         name, options, sprintf('%.2f ', seconds), sum(seconds), max(seconds), bound, threads);
end

% scoremex without its accuracy line.
function predicted = quiet_scoremex(y, X, model, options)
  evalc('predicted = scoremex(y, X, model, options);');
end
