% values = front_by_class(values, label, codes): the columns of values,
% which follow the classes of a model structure (label, its "Label"
% field), in the order of codes (front_codes of the class names).  A
% single column of a two-class model belongs to label(1); the other class
% gets its negation.
function values = front_by_class(values, label, codes)
  if columns(values) == 1 && numel(label) == 2
    values = [values, -values];
  end
  [~, position] = ismember(codes, label);
  values = values(:, position);
end
