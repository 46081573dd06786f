% text = size_text(value): the class and size of value, as "double 2x3".
function text = size_text(value)
  text = sprintf('%s %s', class(value), strjoin(arrayfun(@num2str, size(value), 'UniformOutput', false), 'x'));
  if issparse(value)
    text = ['sparse ' text];
  end
end
