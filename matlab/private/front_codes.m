% codes = front_codes(class_names): the integer label that the model
% structure holds for each class, in the order of class_names: the class
% itself when the classes are whole numbers within the 32-bit integers,
% else its position in class_names.
function codes = front_codes(class_names)
  if (isnumeric(class_names) || islogical(class_names)) && isreal(class_names)
    codes = double(class_names(:));
    if all(codes == round(codes) & codes >= double(intmin('int32')) & codes <= double(intmax('int32')))
      return;
    end
  end
  codes = (1:rows(class_names))';
end
