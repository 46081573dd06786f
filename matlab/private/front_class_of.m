% labels = front_class_of(codes, class_names): the class of each code
% (front_codes of class_names), in the type of class_names: a column, or
% the rows of a char matrix.
function labels = front_class_of(codes, class_names)
  [~, k] = ismember(codes(:), front_codes(class_names));
  labels = class_names(k, :);
end
