% The modules answer the calls, and help finds the text files beside them.
for name = {'fitmex', 'scoremex', 'savemodel', 'loadmodel', 'readsparse', 'writesparse'}
  expect_equal(exist(name{1}), 3, [name{1} ' is a compiled module']);
  text = evalc(['help ' name{1}]);
  first_line = [upper(name{1}) '  '];
  assert(!isempty(strfind(text, first_line)), 'help %s:\n%s', name{1}, text);
end
assert(!isempty(strfind(evalc('help fitmex'), '-v n       n-fold cross-validation')));
assert(!isempty(strfind(evalc('help scoremex'), '-b 1   probability estimates')));
