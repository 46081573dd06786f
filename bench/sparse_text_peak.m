% SPARSE_TEXT_PEAK  The peak resident memory of one read of a data file,
% for sparse_text_io.m, which runs it in a child octave-cli of its own:
% prints the peak above the process's size before the read, and the size
% of the answer, in MB.
%
%   sparse_text_peak(file, reader, arguments...)
%   reader: 'readsparse' (with the arguments) or 'plain'
function sparse_text_peak(file, reader, varargin)
  before = status_kb('VmRSS');
  fid = fopen('/proc/self/clear_refs', 'w'); % the peak starts again from here
  fprintf(fid, '5');
  fclose(fid);
  if strcmp(reader, 'plain')
    [y, X] = plain_sparse_read(file, 'whole');
  else
    [y, X] = readsparse(file, varargin{:});
  end
  peak = status_kb('VmHWM') - before;
  answer = whos('y', 'X');
  printf('%.1f %.1f\n', peak / 1024, sum([answer.bytes]) / 2^20);
end

function kb = status_kb(key)
  text = fileread('/proc/self/status');
  kb = str2double(regexp(text, [key ':\s*(\d+)'], 'tokens', 'once'){1});
end
