% Every example of the README that reads the example data runs as it is
% written, from a folder that holds a copy of the repository's
% examples/data, and prints exactly what its "% prints" comments state: the
% ```matlab blocks in Octave with this build's modules, the ```sh blocks
% with this build's linear-fit and linear-score.
top = fullfile(fileparts(mfilename('fullpath')), '..', '..');
readme = fileread(fullfile(top, 'README.md'));
uses_data = @(blocks) blocks(cellfun(@(b) !isempty(strfind(b{1}, 'examples/data/')), blocks));
matlab_blocks = uses_data(regexp(readme, '```matlab\n(.*?)```', 'tokens'));
shell_blocks = uses_data(regexp(readme, '```sh\n(.*?)```', 'tokens'));
assert(numel(matlab_blocks) >= 2 && numel(shell_blocks) >= 1,
       'the README has fewer examples on the example data than expected');

here = pwd();
for i = 1:numel(matlab_blocks)
  block = matlab_blocks{i}{1};
  [folder, cleanup] = example_folder();
  cd(folder);
  unwind_protect
    printed = evalc(block);
  unwind_protect_cleanup
    cd(here);
  end_unwind_protect
  expect_prints(printed, block, sprintf('README example %d in Octave', i));
  if !isempty(strfind(block, 'first100.txt'))
    % The file written reads back as the instances it was written from.
    [y_written, X_written] = readsparse(fullfile(folder, 'first100.txt'), columns(X));
    assert(isequal(y_written, y(1:100)) && isequal(X_written, X(1:100, :)), 'first100.txt');
  end
  clear cleanup;
end

% The shell examples name the tools where CMake builds them.
tools = {'build/release/tools/linear-fit', getenv('LINEAR_FIT');
         'build/release/tools/linear-score', getenv('LINEAR_SCORE')};
assert(all(!cellfun(@isempty, tools(:, 2))), 'LINEAR_FIT and LINEAR_SCORE must name the tools');
for i = 1:numel(shell_blocks)
  block = shell_blocks{i}{1};
  script = block;
  for t = 1:rows(tools)
    script = strrep(script, tools{t, 1}, tools{t, 2});
  end
  [folder, cleanup] = example_folder();
  file = fopen(fullfile(folder, 'example.sh'), 'w');
  fputs(file, script);
  fclose(file);
  [status, printed] = system(sprintf('cd "%s" && sh -e example.sh 2>&1', folder));
  expect_equal(status, 0, sprintf('README example %d in the shell:\n%s', i, printed));
  expect_prints(printed, block, sprintf('README example %d in the shell', i));
  clear cleanup;
end
