% savemodel and loadmodel: the file of a known structure line for line,
% round trips of trained and extreme models, and every failure with its
% message and an empty answer: bad arguments, files that cannot be opened
% or written, files that the library refuses, structures that do not
% convert.
scratch = tempname();
mkdir(scratch);
cleanup = onCleanup(@() remove_folder(scratch));
file = fullfile(scratch, 'model');

% The fields and their layout: a two-class model of type 1 without bias.
example = struct('Parameters', 1, 'nr_class', 2, 'nr_feature', 3, 'bias', -1, ...
                 'Label', [1; -1], 'w', [0.5 -0.25 1]);
example_text = ["solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 -1\nnr_feature 3\n" ...
                "bias -1\nw\n0.5 \n-0.25 \n1 \n"];
[text, out] = captured(@() savemodel(file, example), 1);
expect_equal({text, out{1}, fileread(file)}, {'', true, example_text}, 'the example file');
expect_equal(loadmodel(file), example, 'the example loaded');
% A structure is read as scoremex reads it: fields by position, labels
% truncated toward zero, values beyond those needed ignored.
odd = cell2struct(struct2cell(example), {'a'; 'b'; 'c'; 'd'; 'e'; 'f'});
odd.Label = [1.7; -1.2; 5];
odd.w = [0.5 -0.25 1 9];
odd.note = 'ignored';
savemodel(file, odd);
expect_equal(fileread(file), example_text, 'a structure read as scoremex reads it');
% Without an output, savemodel answers nothing.
savemodel(file, example);

% Trained models of every shape come back with their fields, and their
% weights to 16 digits; they predict the same labels.
[y, X] = random_problem(40, 5, [2 7 4], 3);
for options = {'-s 0 -B 1', '-s 4', '-s 4 -B 0.5', '-s 5 -B 1'}
  for two_classes = [false true]
    labels = y;
    if two_classes
      labels(labels == 4) = 2;
    end
    m = fitmex(labels, X, [options{1} ' -q']);
    savemodel(file, m);
    loaded = loadmodel(file);
    what = sprintf('%s, %d classes', options{1}, m.nr_class);
    expect_equal(struct2cell(rmfield(loaded, 'w')), struct2cell(rmfield(m, 'w')), what);
    expect_equal(size(loaded.w), size(m.w), what);
    assert(all(abs(loaded.w(:) - m.w(:)) <= 1e-15 * abs(m.w(:))), what);
    [~, p] = captured(@() scoremex(labels, X, loaded), 1);
    [~, q] = captured(@() scoremex(labels, X, m), 1);
    expect_equal(p, q, ['predictions of ' what]);
  end
end
% The model of no instances, and extreme weights, which come back as the
% nearest doubles to their 16-digit texts: negative zero, subnormals, the
% smallest normal double (whose text reads back as a subnormal), NaN,
% infinities, and the largest double, whose text lies beyond the range.
empty_model = fitmex(zeros(0, 1), sparse(0, 4), '-q');
savemodel(file, empty_model);
expect_equal(loadmodel(file), empty_model, 'the model of no instances');
extreme = setfield(example, 'nr_feature', 6);
extreme.w = [-0, 4.9406564584124654e-324, -2.2250738585072014e-308, 1/3, -1e300, 1e-310];
savemodel(file, extreme);
texts = arrayfun(@(v) sprintf('%.16g', v), extreme.w, 'UniformOutput', false);
expect_equal(loadmodel(file).w, str2double(texts), 'weights read back from 16 digits');
assert(1 / loadmodel(file).w(1) == -Inf, 'negative zero');
extreme = setfield(example, 'w', [NaN, -Inf, realmax]);
savemodel(file, extreme);
assert(isequaln(loadmodel(file).w, [NaN, -Inf, Inf]), 'NaN, infinity and the largest double');

% Bad arguments.
usage_load = "Usage: model = loadmodel(filename);\n";
usage_save = "Usage: savemodel(filename, model);\n";
expect_failure(@loadmodel, {
  {}, usage_load
  {file, file}, usage_load
  {3}, usage_load
  {''}, usage_load
  {[file; file]}, usage_load
  {[file "\0x"]}, usage_load
}, 1);
expect_failure(@savemodel, {
  {}, usage_save
  {file}, usage_save
  {file, example, 1}, usage_save
  {3, example}, usage_save
  {[file "\0x"], example}, usage_save
  {file, 5}, "Error: model must be a structure made by fitmex or loadmodel\n"
  {file, {example}}, "Error: model must be a structure made by fitmex or loadmodel\n"
}, 1);
[text, out] = captured(@() loadmodel(file), 2);
expect_equal({text, out}, {usage_load, {[], []}}, 'loadmodel with two outputs');
[text, out] = captured(@() savemodel(file, example), 2);
expect_equal({text, out}, {usage_save, {[], []}}, 'savemodel with two outputs');

% Structures that do not convert get the conversion's message, and a
% solver type without a name is refused before the file is made.
fresh = fullfile(scratch, 'never_written');
expect_failure(@savemodel, {
  {fresh, example([])}, "Error: can't read model: the model structure has no element\n"
  {fresh, rmfield(example, 'w')}, "Error: can't read model: the model structure has fewer than 6 fields\n"
  {fresh, setfield(example, 'nr_class', -1)}, ...
      "Error: can't read model: \"nr_class\" is negative, not finite or beyond 32 bits\n"
  {fresh, setfield(example, 'w', [1 2])}, ...
      "Error: can't read model: \"w\" holds fewer values than \"nr_class\" and \"nr_feature\" require\n"
  {fresh, setfield(example, 'Label', int32([1; -1]))}, ...
      "Error: can't read model: field 5 (\"Label\") is sparse or not double\n"
  {fresh, setfield(example, 'Parameters', 7)}, ...
      sprintf("Error: can't save model file %s: solver type 7 has no name\n", fresh)
  {fresh, setfield(example, 'Parameters', -1)}, ...
      sprintf("Error: can't save model file %s: solver type -1 has no name\n", fresh)
}, 1);
assert(!exist(fresh, 'file'), 'a refused model makes no file');

% Files that cannot be opened, read or written.
missing = fullfile(scratch, 'no_such_folder', 'model');
expect_failure(@loadmodel, {
  {missing}, sprintf("Error: can't open model file %s\n", missing)
  {scratch}, sprintf("Error: can't read model file %s\n", scratch)
}, 1);
expect_failure(@savemodel, {
  {missing, example}, sprintf("Error: cannot write model file %s: No such file or directory\n", missing)
}, 1);
if exist('/dev/full', 'file')
  expect_failure(@savemodel, {{'/dev/full', example}, "Error: cannot write model file /dev/full: No space left on device\n"}, 1);
end
% A failed write keeps the old file (a model of 400 weights outgrows the
% file-size limit).
expect_failed_write("savemodel(target, fitmex([1; -1; 1], sprand(3, 400, 0.5) + speye(3, 400), '-q'))", 'model file ');

% Files that the library refuses: its own two messages, or what was wrong.
lines = strsplit(example_text(1:end - 1), "\n");
with_line = @(k, text) strjoin([lines(1:k - 1), {text}, lines(k + 1:end)], "\n");
bad_files = {
  with_line(5, 'Bias -1'), "unknown text in model file: [Bias]\n"
  with_line(1, 'solver_type L2R_LR2'), "unknown solver type.\n"
  '', 'the file ends before the weights'
  with_line(9, ''), 'the file ends after 2 of 3 weights'
  with_line(8, '-0.25x'), 'weight 2 of 3 is not a number'
  with_line(7, '0,5'), 'weight 1 of 3 is not a number'
  with_line(3, 'label 1 -1.5'), 'a label is not a 32-bit integer'
  with_line(2, 'nr_class -2'), 'nr_class is not a 32-bit integer >= 0'
  with_line(5, ''), 'bias is missing before w'
  [with_line(2, '') "\nnr_class 2"], 'label comes before nr_class'
};
bad_file = fullfile(scratch, 'bad');
for i = 1:rows(bad_files)
  fid = fopen(bad_file, 'w');
  fputs(fid, bad_files{i, 1});
  fclose(fid);
  message = bad_files{i, 2};
  if message(end) != "\n"
    message = sprintf("Error: model file %s: %s\n", bad_file, message);
  end
  expect_failure(@loadmodel, {{bad_file}, message}, 1);
end
