% expect_equal(actual, expected, what): fails, showing both values, unless
% actual and expected are equal in class, size and value.
function expect_equal(actual, expected, what)
  if !isequal(class(actual), class(expected)) || !isequal(actual, expected)
    error('%s:\n--- got:\n%s--- expected:\n%s', what, shown(actual), shown(expected));
  end
end

function text = shown(value)
  if ischar(value)
    text = [undo_string_escapes(value) "\n"];
  else
    text = evalc('disp(value)');
  end
end
