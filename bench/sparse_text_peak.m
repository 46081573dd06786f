% SPARSE_TEXT_PEAK  The peak resident memory of one read of a data file,
% for sparse_text_io.m, which runs it in a child octave-cli of its own:
% prints the peak above the process's size before the read, and the size
% of the answer, in MiB.
%
%   sparse_text_peak(file, reader, arguments...)
%   reader: 'readsparse' (with the arguments) or 'plain'
function sparse_text_peak(file, reader, varargin)
  before = resident_kb('VmRSS');
  reset_peak();
  if strcmp(reader, 'plain')
    [y, X] = plain_sparse_read(file, 'whole');
  else
    [y, X] = readsparse(file, varargin{:});
  end
  peak = resident_kb('VmHWM') - before;
  answer = whos('y', 'X');
  printf('%.1f %.1f\n', peak / 1024, sum([answer.bytes]) / 2^20);
end
