% text = front_describe(value): how an error message names a value that
% was given: "the double -2", "the text 'abc'", "a 3x1 cell", ...
function text = front_describe(value)
  kind = class(value);
  if issparse(value)
    kind = ['sparse ' kind];
  end
  if ischar(value) && rows(value) <= 1 && columns(value) <= 40
    text = sprintf('the text ''%s''', value);
  elseif (isnumeric(value) || islogical(value)) && isscalar(value) && isreal(value)
    if islogical(value)
      shown = mat2str(value);
    else
      shown = num2str(full(double(value)), 17);
    end
    text = sprintf('the %s %s', kind, shown);
  else
    if isnumeric(value) && !isreal(value)
      kind = ['complex ' kind];
    end
    text = sprintf('a %s %s', front_size(value), kind);
  end
end
