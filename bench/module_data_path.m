% MODULE_DATA_PATH  The cost of reading the instance matrix in fitmex and
% scoremex on the full Fashion-MNIST set (Debian's dataset-fashion-mnist):
% the time from a call's entry to its filled rows, and the peak resident
% memory of the call above what the process held before it.
%
%   octave-cli --path build/release/matlab --path examples --path bench \
%              --eval module_data_path
%
% fitmex is timed with C = 0, which the parameter check refuses right
% after the rows are built; scoremex with a model of no classes, whose
% predictions cost nothing beside the rows.  Each figure is the min and
% median of 5 calls.
function module_data_path()
  data_dir = '/usr/share/datasets/fashion-mnist';
  [X, y] = fashion_mnist_read(data_dir, 'train');
  [Xt, yt] = fashion_mnist_read(data_dir, 't10k');
  nothing = struct('Parameters', 1, 'nr_class', 0, 'nr_feature', columns(Xt), 'bias', 1, ...
                   'Label', [], 'w', []);
  report('fitmex', X, @() fitmex(y, X, '-q -B 1 -c 0'));
  report('scoremex', Xt, @() scoremex(yt, Xt, nothing));
end

function report(name, X, call)
  seconds = zeros(1, 5);
  peak = zeros(1, 5);
  for k = 1:5
    before = resident_kb('VmRSS');
    reset_peak();
    tic;
    evalc('call();');
    seconds(k) = toc;
    peak(k) = resident_kb('VmHWM') - before;
  end
  matrix_mb = (8 * nnz(X) + 8 * nnz(X) + 8 * (columns(X) + 1)) / 2^20;
  rows_mb = 16 * (nnz(X) + 2 * rows(X)) / 2^20;
  printf(['%s, %d x %d, %.1f M non-zeros (matrix %.0f MB, rows %.0f MB): ' ...
          'conversion %.3f / %.3f s, peak above the call''s start %.0f / %.0f MB (min / median)\n'], ...
         name, rows(X), columns(X), nnz(X) / 1e6, matrix_mb, rows_mb, min(seconds), ...
         median(seconds), min(peak) / 1024, median(peak) / 1024);
end
