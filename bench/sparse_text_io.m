% SPARSE_TEXT_IO  readsparse and writesparse on a data file, side by side
% with the best plain Octave reader of the same format, fgetl and sscanf
% line by line, and the floor: one bare read of the file's bytes in
% chunks of a megabyte (and for the writers, one bare write of as many
% bytes).  Then the peak resident memory of each reader, each read in a
% child octave-cli of its own.
%
%   octave-cli --path build/release/matlab --path bench --eval sparse_text_io
%   sparse_text_io(file, threads, repeats)
%
% file: by default ../shared/data/debtext.train.txt from where Octave runs;
% threads: for the -n of readsparse and writesparse (default 4); repeats:
% rounds of every reader and writer in turn (default 7; fgetl and sscanf,
% some seconds each, run in the first 3 rounds only).  Times are the min
% and median of the rounds, with the file in the file system cache; the
% last column is the plain whole-file reader's median over each one's.
function sparse_text_io(file, threads, repeats)
  if nargin < 1, file = '../shared/data/debtext.train.txt'; end
  if nargin < 2, threads = 4; end
  if nargin < 3, repeats = 7; end
  bytes = dir(file).bytes;
  [y, X] = readsparse(file);
  [y_plain, X_plain] = plain_sparse_read(file, 'whole');
  assert(isequal(y_plain, y) && isequal(X_plain, X), 'the plain reader reads another matrix');
  Xt = X.';
  out = [tempname() '.txt'];
  n = sprintf('-n %d', threads);
  cases = {
    % name, call, rounds
    'floor: bare read', @() bare_read(file), repeats
    'plain: fileread, one sscanf', @() plain_sparse_read(file, 'whole'), repeats
    'plain: fgetl and sscanf', @() plain_sparse_read(file, 'lines'), min(repeats, 3)
    'readsparse', @() readsparse(file), repeats
    ['readsparse ' n], @() readsparse(file, n), repeats
    'readsparse col', @() readsparse(file, 'col'), repeats
    ['readsparse col ' n], @() readsparse(file, 'col', n), repeats
    'floor: bare write', @() bare_write(out, bytes), repeats
    'writesparse', @() writesparse(out, y, X), repeats
    ['writesparse ' n], @() writesparse(out, y, X, n), repeats
    'writesparse col', @() writesparse(out, y, Xt, 'col'), repeats
    ['writesparse col ' n], @() writesparse(out, y, Xt, 'col', n), repeats
  };
  seconds = NaN(rows(cases), repeats);
  for r = 1:repeats
    for c = 1:rows(cases)
      if r <= cases{c, 3}
        tic;
        [~, ~] = cases{c, 2}();
        seconds(c, r) = toc;
      end
    end
  end
  unlink(out);
  printf('%s: %d instances, %d features, %d non-zeros, %.1f MB\n', file, rows(X), ...
         columns(X), nnz(X), bytes / 1e6);
  plain = median(seconds(2, :));
  printf('%-28s %9s %9s %8s %14s\n', '', 'min s', 'median s', 'MB/s', 'plain/median');
  for c = 1:rows(cases)
    t = seconds(c, !isnan(seconds(c, :)));
    printf('%-28s %9.4f %9.4f %8.0f %14.1f\n', cases{c, 1}, min(t), median(t), ...
           bytes / 1e6 / median(t), plain / median(t));
  end
  report_peaks(file, n);
end

function [a, b] = bare_read(file)
  fid = fopen(file, 'r');
  while !isempty(fread(fid, 2^20, '*uint8'))
  end
  fclose(fid);
  [a, b] = deal([]);
end

function [a, b] = bare_write(file, bytes)
  chunk = repmat(uint8('1'), 1, 2^20);
  fid = fopen(file, 'w');
  for left = bytes:-2^20:1
    fwrite(fid, chunk(1:min(left, 2^20)));
  end
  fclose(fid);
  [a, b] = deal([]);
end

% The peak of each reader above the child's size before the read, beside
% the answer's size and the file's.
function report_peaks(file, n)
  modules = fileparts(which('readsparse'));
  here = fileparts(mfilename('fullpath'));
  readers = {
    % name, sparse_text_peak's arguments after the file
    'readsparse', {'readsparse'}
    ['readsparse ' n], {'readsparse', n}
    'readsparse col', {'readsparse', 'col'}
    'plain: fileread, one sscanf', {'plain'}
  };
  printf('\npeak resident memory above the start of a read (child octave-cli), MiB:\n');
  for i = 1:rows(readers)
    code = ['sparse_text_peak(''' file '''' sprintf(', ''%s''', readers{i, 2}{:}) ')'];
    [status, text] = system(sprintf(['octave-cli --norc --no-history --path %s --path %s ' ...
                                     '--eval "%s" 2>/dev/null'], modules, here, code));
    figures = sscanf(text, '%f');
    assert(status == 0 && numel(figures) == 2, 'the child failed: %s', text);
    printf('%-28s peak %6.1f, answer %6.1f, file %6.1f\n', readers{i, 1}, figures(1), ...
           figures(2), dir(file).bytes / 2^20);
  end
end
