% text = front_size(value): the size of value as "3x1" or "2x3x4".
function text = front_size(value)
  text = strjoin(arrayfun(@num2str, size(value), 'UniformOutput', false), 'x');
end
