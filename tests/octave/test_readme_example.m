% The worked example of the README's section on data files runs as it is
% written: read, train, save, load, predict and write, from a folder whose
% ../shared/data holds the text set.  Beside the source tree the real files
% are used, and the accuracy printed is the one the README states;
% elsewhere a small random set of the same shape stands in for them.
readme = fullfile(fileparts(mfilename('fullpath')), '..', '..', 'README.md');
text = fileread(readme);
section = text(strfind(text, '### Data files'):end);
block = regexp(section, '```matlab\n(.*?)```', 'tokens', 'once'){1};
stated = regexp(block, '% prints (Accuracy = [^\n]*)', 'tokens', 'once'){1};

scratch = tempname();
mkdir(fullfile(scratch, 'shared', 'data'));
mkdir(fullfile(scratch, 'work'));
cleanup = onCleanup(@() remove_folder(scratch));
real_data = fullfile(fileparts(readme), '..', 'shared', 'data');
sets = {'debtext.train.txt', 'debtext.test.txt'};
use_real = all(cellfun(@(name) exist(fullfile(real_data, name), 'file') == 2, sets));
for i = 1:2
  target = fullfile(scratch, 'shared', 'data', sets{i});
  if use_real
    copyfile(fullfile(real_data, sets{i}), target);
  else
    rand('seed', i);
    writesparse(target, double(randi(20, 300, 1)), sprand(300, 50, 0.2));
  end
end

here = pwd();
cd(fullfile(scratch, 'work'));
unwind_protect
  printed = evalc(block);
unwind_protect_cleanup
  cd(here);
end_unwind_protect
if use_real
  expect_equal(strtrim(printed), stated, 'the accuracy the README states');
else
  assert(!isempty(strfind(printed, 'Accuracy = ')), 'no accuracy printed: %s', printed);
end
[y_written, X_written] = readsparse(fullfile(scratch, 'work', 'first100.txt'), columns(X));
assert(isequal(y_written, y(1:100)) && isequal(X_written, X(1:100, :)), 'first100.txt');
