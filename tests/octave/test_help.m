% The modules answer the calls, and help finds the text files beside them.
for name = {'fitmex', 'scoremex', 'savemodel', 'loadmodel', 'readsparse', 'writesparse'}
  expect_equal(exist(name{1}), 3, [name{1} ' is a compiled module']);
  text = evalc(['help ' name{1}]);
  first_line = [upper(name{1}) '  '];
  assert(!isempty(strfind(text, first_line)), 'help %s:\n%s', name{1}, text);
end
assert(!isempty(strfind(evalc('help fitmex'), '-v n       n-fold cross-validation')));
assert(!isempty(strfind(evalc('help scoremex'), '-b 1   probability estimates')));
% The functions in the host's language, with their help.
for name = {'linearfit', 'linearpredict', 'linearmodel'}
  expect_equal(exist(name{1}), 2, [name{1} ' is a function file']);
  text = evalc(['help ' name{1}]);
  assert(!isempty(strfind(text, [upper(name{1}) '  '])), 'help %s:\n%s', name{1}, text);
end

% The examples of the help texts run as they are written, from a folder
% that holds the example data, and print what they state; readsparse's
% reads train.txt and test.txt, for which the example set stands in.
source = fullfile(fileparts(mfilename('fullpath')), '..', '..', 'matlab');
here = pwd();
for name = {'fitmex', 'scoremex', 'readsparse', 'linearfit', 'linearpredict', 'linearmodel'}
  help_file = fileread(fullfile(source, [name{1} '.m']));
  example = regexp(help_file, '%   Example.*?:\n((?:%     [^\n]*\n)+)', 'tokens', 'once');
  assert(!isempty(example), 'help %s has no example', name{1});
  code = regexprep(example{1}, '^%     ', '', 'lineanchors');
  [folder, cleanup] = example_folder();
  for set = {'train', 'test'}
    copyfile(fullfile(folder, 'examples', 'data', ['debtext-small.' set{1} '.txt']),
             fullfile(folder, [set{1} '.txt']));
  end
  cd(folder);
  unwind_protect
    printed = evalc(code);
  unwind_protect_cleanup
    cd(here);
  end_unwind_protect
  if strcmp(name{1}, 'readsparse')
    assert(rows(Xt) == 257 && isequal(size(predicted), [257 1]), 'help readsparse:\n%s', printed);
  else
    expect_prints(printed, code, ['help ' name{1}]);
  end
  clear cleanup;
end
