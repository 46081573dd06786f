% PARALLEL_MEMORY(threads)  The peak resident memory of fitmex on the full
% Fashion-MNIST set above what the process held before the call, for the
% serial engine and for -n threads, beside the peak the working sets
% predict: the rows, 16 (nnz + 2 l) bytes, the class order, 12 l, and one
% working set per class that runs at once, min(threads, classes) of them:
%   types 1 and 3:  25 l + 8 n bytes (labels, dual variables, diagonal,
%                   active set; the weights)
%   types 0 and 2:  28 l + 8 (B + 6) n bytes (labels, costs, two
%                   per-instance vectors; the optimizer's vectors and one
%                   partial sum per block but the first, B blocks)
% Run from the repository root after a release build:
%   octave-cli --path $PWD/build/release/matlab --path $PWD/examples \
%     --path $PWD/bench --eval "parallel_memory(15)"
function parallel_memory(threads)
  [X, y] = fashion_mnist_read('/usr/share/datasets/fashion-mnist', 'train');
  [l, n] = size(X);
  n = n + 1; % the bias column
  nonzeros = nnz(X) + l;
  classes = numel(unique(y));
  blocks = min(64, max(1, floor(nonzeros / max(65536, 4 * n))));
  set_bytes = struct('s1', 25 * l + 8 * n, 's0', 28 * l + 8 * (blocks + 6) * n);
  printf('| type | engine | peak above the call''s start (MB) | predicted (MB) |\n|---|---|---|---|\n');
  for type = [1 0]
    for engine = {'', sprintf(' -n %d', threads)}
      options = sprintf('-q -s %d -c 0.1 -B 1%s', type, engine{1});
      running = 1;
      name = 'serial';
      if !isempty(engine{1})
        running = min(threads, classes);
        name = strtrim(engine{1});
      end
      predicted = 16 * (nonzeros + l) + 12 * l + running * set_bytes.(sprintf('s%d', type));
      before = resident_kb('VmRSS');
      reset_peak();
      fitmex(y, X, options);
      peak = resident_kb('VmHWM') - before;
      printf('| %d | %s | %.0f | %.0f |\n', type, name, peak / 1024, ...
             predicted / 2^20);
    end
  end
end

