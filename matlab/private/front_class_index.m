% k = front_class_index(name, class_names): the position of the class
% name in class_names, or [] when it is none of them.
function k = front_class_index(name, class_names)
  k = [];
  if iscellstr(class_names)
    if ischar(name)
      k = find(strcmp(class_names, name));
    end
  elseif ischar(class_names)
    if ischar(name) && rows(name) == 1 && columns(name) <= columns(class_names)
      padded = [name, repmat(' ', 1, columns(class_names) - columns(name))];
      k = find(all(class_names == padded, 2));
    end
  elseif (isnumeric(name) || islogical(name)) && isscalar(name)
    k = find(class_names == name);
  end
end
