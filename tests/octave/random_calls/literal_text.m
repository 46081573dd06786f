% text = literal_text(value): Octave source that rebuilds value exactly,
% for numeric, logical and char arrays of any shape, full or sparse.
function text = literal_text(value)
  if ischar(value)
    text = char_text(value);
  elseif issparse(value)
    text = sparse_text(value);
  elseif ndims(value) > 2
    text = sprintf('reshape(%s, [%s])', literal_text(value(:).'), dims_text(value));
  else
    text = wrapped(class(value), matrix_text(value));
  end
end

function text = dims_text(value)
  text = sprintf('%d ', size(value));
  text = text(1:end - 1);
end

% The class conversion around the double text of a matrix.
function text = wrapped(type, inner)
  if strcmp(type, 'double')
    text = inner;
  else
    text = sprintf('%s(%s)', type, inner);
  end
end

% A real or complex matrix: ten digits where these are exact (quarters
% and integers of up to nine digits, as the generators make them), else
% seventeen.
function text = matrix_text(value)
  [r, c] = size(value);
  value = double(value);
  if r * c == 0
    text = sprintf('zeros(%d, %d)', r, c);
  elseif !isreal(value)
    text = sprintf('complex(%s, %s)', matrix_text(real(value)), matrix_text(imag(value)));
  elseif r * c == 1
    text = sprintf(digits_for(value), value);
  else
    format = digits_for(value);
    lines = cell(1, r);
    for i = 1:r
      lines{i} = sprintf([format ' '], value(i, :))(1:end - 1);
    end
    text = ['[' join_text(lines, '; ') ']'];
  end
end

function format = digits_for(value)
  short = (4 * value == round(4 * value) & abs(value) < 1e9) | !isfinite(value);
  format = ifelse_text(all(short(:)), '%.10g', '%.17g');
end

function text = sparse_text(value)
  [i, j, v] = find(value);
  [r, c] = size(value);
  if isempty(i)
    text = sprintf('sparse(%d, %d)', r, c);
    if islogical(value)
      text = sprintf('logical(%s)', text);
    end
  else
    text = sprintf('sparse(%s, %s, %s, %d, %d)', matrix_text(i.'), matrix_text(j.'), ...
                   wrapped(class(v), matrix_text(v.')), r, c);
  end
end

% Printable runs in single quotes, other characters by their codes.
function text = char_text(value)
  if isempty(value) && ndims(value) == 2
    text = sprintf('char(zeros(%d, %d))', size(value));
    return;
  end
  if ndims(value) > 2 || rows(value) != 1
    text = sprintf('reshape(%s, [%s])', char_text(value(:).'), dims_text(value));
    return;
  end
  printable = value >= 32 & value < 127;
  starts = [1, find(diff(printable)) + 1];
  stops = [starts(2:end) - 1, numel(value)];
  pieces = cell(1, numel(starts));
  for k = 1:numel(starts)
    run = value(starts(k):stops(k));
    if printable(starts(k))
      pieces{k} = ['''' strrep(run, '''', '''''') ''''];
    else
      pieces{k} = sprintf('char(%s)', matrix_text(double(run)));
    end
  end
  text = pieces{1};
  if numel(pieces) > 1
    text = ['[' join_text(pieces, ' ') ']'];
  end
end
