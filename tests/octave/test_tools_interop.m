% The command-line tools and Octave on the same data files.  linear-fit
% writes, byte for byte, the model file that savemodel writes of fitmex's
% model for the same file and options, and loadmodel of it predicts what
% fitmex's model predicts; from a file saved in Octave, linear-score
% predicts the labels and probability estimates that scoremex gives from
% loadmodel of it, to the bit, and prints scoremex's accuracy line.  The
% programs are found through the environment (LINEAR_FIT, LINEAR_SCORE).
fit = getenv('LINEAR_FIT');
score = getenv('LINEAR_SCORE');
assert(!isempty(fit) && !isempty(score), 'LINEAR_FIT and LINEAR_SCORE must name the tools');
scratch = tempname();
mkdir(scratch);
cleanup = onCleanup(@() remove_folder(scratch));

function out = run_tool(program, args)
  [status, out] = system(sprintf('"%s" %s', program, args));
  assert(status == 0, '%s %s: %s', program, args, out);
end

% The labels that linear-score wrote and, with -b 1, the header's labels
% and the estimates, one row per instance.
function [labels, order, estimates] = read_output(file, probability)
  fid = fopen(file, 'r');
  closer = onCleanup(@() fclose(fid));
  order = [];
  if probability
    header = strsplit(fgetl(fid), ' ');
    assert(strcmp(header{1}, 'labels'), 'header of %s', file);
    order = str2double(header(2:end))(:);
  end
  values = fscanf(fid, '%f', [1 + numel(order), Inf])';
  labels = values(:, 1);
  estimates = values(:, 2:end);
end

train_file = fullfile(scratch, 'train.txt');
test_file = fullfile(scratch, 'test.txt');
cli_model = fullfile(scratch, 'cli.model');
octave_model = fullfile(scratch, 'octave.model');
output = fullfile(scratch, 'out');
% The test instances have features that training never saw.
[y, X] = random_problem(80, 10, [3 1 2], 11);
[yt, Xt] = random_problem(30, 13, [3 1 2], 12);
writesparse(train_file, y, X);
writesparse(test_file, yt, Xt);
[y, X] = readsparse(train_file);
[yt, Xt] = readsparse(test_file);

cases = {'-s 0 -B 1', '-s 1', '-s 2 -c 0.5 -n 3', '-s 4 -B 0.5', '-s 6 -w1 2'};
for i = 1:numel(cases)
  options = cases{i};
  m = fitmex(y, X, [options ' -q']);
  expect_equal(savemodel(octave_model, m), true, ['savemodel: ' options]);

  % linear-fit to Octave.
  run_tool(fit, sprintf('-q %s "%s" "%s"', options, train_file, cli_model));
  expect_equal(fileread(cli_model), fileread(octave_model), ['the two files: ' options]);
  [~, from_cli] = captured(@() scoremex(yt, Xt, loadmodel(cli_model)), 1);
  [~, from_fitmex] = captured(@() scoremex(yt, Xt, m), 1);
  expect_equal(from_cli{1}, from_fitmex{1}, ['labels of loadmodel: ' options]);

  % Octave to linear-score.
  loaded = loadmodel(octave_model);
  printed = run_tool(score, sprintf('"%s" "%s" "%s"', test_file, octave_model, output));
  [text, out] = captured(@() scoremex(yt, Xt, loaded), 1);
  expect_equal(printed, text, ['accuracy line: ' options]);
  expect_equal(read_output(output, false), out{1}, ['labels of linear-score: ' options]);
  if any(m.Parameters(1) == [0 6])
    run_tool(score, sprintf('-q -b 1 "%s" "%s" "%s"', test_file, octave_model, output));
    [labels, order, estimates] = read_output(output, true);
    [~, out] = captured(@() scoremex(yt, Xt, loaded, '-b 1'), 3);
    expect_equal(labels, out{1}, ['labels with estimates: ' options]);
    expect_equal(order, loaded.Label, ['header: ' options]);
    expect_equal(estimates, out{3}, ['estimates: ' options]);
  end
end
