% text = join_text(parts, separator): the strings of the cell array parts
% with separator between them (what strjoin does, many times faster).
function text = join_text(parts, separator)
  text = sprintf(['%s' separator], parts{:});
  text = text(1:end - numel(separator));
end
