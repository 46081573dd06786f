% PLAIN_SPARSE_READ  Readers of the sparse text format in plain Octave, the
% baselines of sparse_text_io.m: [y, X] = plain_sparse_read(file, how)
% gives what readsparse(file) gives for a file of instance lines without
% comments or blank lines.
%
%   how = 'whole': the file read whole with fileread, every number parsed
%         by one sscanf call after the colons became blanks, and the
%         instances cut from the numbers by the count of colons on each
%         line; the fastest of those tried.
%   how = 'lines': fgetl and sscanf line by line.
function [y, X] = plain_sparse_read(file, how)
  if strcmp(how, 'whole')
    [y, X] = read_whole(file);
  else
    [y, X] = read_lines(file);
  end
end

function [y, X] = read_whole(file)
  s = fileread(file);
  if isempty(s) || s(end) != "\n"
    s(end + 1) = "\n";
  end
  newline = find(s == "\n");
  colon = find(s == ':');
  L = numel(newline);
  k = accumarray(lookup(newline, colon)(:) + 1, 1, [L 1]); % features on each line
  s(colon) = ' ';
  v = sscanf(s, '%f');
  label = cumsum([1; 1 + 2 * k(1:end-1)]); % where each line's numbers start
  y = v(label);
  v(label) = [];
  v = reshape(v, 2, []);
  X = sparse(repelem((1:L)', k), v(1, :)', v(2, :)', L, max([0, v(1, :)]));
end

function [y, X] = read_lines(file)
  fid = fopen(file, 'r');
  y = zeros(0, 1);
  [I, J, V] = deal(cell(0, 1));
  i = 0;
  while true
    line = fgetl(fid);
    if !ischar(line)
      break;
    end
    v = sscanf(strrep(line, ':', ' '), '%f');
    i++;
    y(i, 1) = v(1);
    p = reshape(v(2:end), 2, []);
    I{i} = repmat(i, columns(p), 1);
    J{i} = p(1, :)';
    V{i} = p(2, :)';
  end
  fclose(fid);
  J = vertcat(J{:});
  X = sparse(vertcat(I{:}), J, vertcat(V{:}), i, max([0; J]));
end
