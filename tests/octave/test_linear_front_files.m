% The models of linearfit are plain structures: save and load keep them in
% every format of Octave's; savemodel writes them as it writes the model
% structure of fitmex, and a model file loads back through linearmodel
% into a model that predicts the same.
scratch = tempname();
mkdir(scratch);
cleanup = onCleanup(@() remove_folder(scratch));
[y, X] = random_problem(60, 8, [3 1 2], 7);
texts = {'cat'; 'ant'; 'bee'};
searched = linearfit(X, y, 'Solver', 'l2svm', 'SearchC', true, 'KFold', 3);
models = {
  linearfit(X, y, 'Solver', 'logistic'), 'numbers'
  linearfit(X, texts(y), 'Solver', 'crammer-singer', 'Bias', false), 'cellstr'
  linearfit(X, char(texts(y)), 'ClassWeights', {'ant', 2}), 'char'
  searched, 'SearchC'
  linearfit(X, y > 1, 'Solver', 'l1svm', 'Bias', 0.5), 'logical'
};
formats = {'-text', '-binary', '-v7', '-mat7-binary', '-hdf5'};
file = fullfile(scratch, 'saved');
for i = 1:rows(models)
  mdl = models{i, 1};
  [labels, scores] = linearpredict(mdl, X);
  for format = formats
    what = [models{i, 2} ' ' format{1}];
    try
      save(format{1}, file, 'mdl');
    catch err
      % Only a build of Octave without HDF5 has no -hdf5.
      assert(strcmp(format{1}, '-hdf5'), '%s: %s', what, err.message);
      continue;
    end
    kept = load(file);
    expect_equal(kept.mdl, mdl, what);
    % linearmodel puts the fields of the model structure first again,
    % where savemodel reads them.
    restored = linearmodel(kept.mdl);
    expect_equal(fieldnames(restored)(1:6), fieldnames(mdl)(1:6), [what ': fields']);
    savemodel(fullfile(scratch, 'restored'), restored);
    savemodel(fullfile(scratch, 'original'), mdl);
    expect_equal(fileread(fullfile(scratch, 'restored')), fileread(fullfile(scratch, 'original')), [what ': model file']);
    [kept_labels, kept_scores] = linearpredict(kept.mdl, X);
    expect_equal({kept_labels, kept_scores}, {labels, scores}, [what ': predictions']);
  end

  % savemodel takes the model as it takes fitmex's structure; the file
  % loads back into a model whose classes are the structure's labels.
  model_file = fullfile(scratch, 'model');
  structure_file = fullfile(scratch, 'structure');
  [text, out] = captured(@() savemodel(model_file, mdl), 1);
  expect_equal({text, out{1}}, {'', true}, [models{i, 2} ': savemodel']);
  structure = cell2struct(struct2cell(mdl)(1:6), fieldnames(mdl)(1:6));
  savemodel(structure_file, structure);
  expect_equal(fileread(model_file), fileread(structure_file), [models{i, 2} ': the file']);
  loaded = linearmodel(loadmodel(model_file));
  expect_equal({loaded.Solver, loaded.Label, loaded.nr_feature}, {mdl.Solver, mdl.Label, mdl.nr_feature}, ...
               [models{i, 2} ': loaded']);
  [loaded_labels, loaded_scores] = linearpredict(loaded, X);
  [~, position] = ismember(loaded_labels, loaded.ClassNames);
  expect_equal(mdl.ClassNames(position, :), labels, [models{i, 2} ': labels from the file']);
  assert(max(abs(loaded_scores - scores)(:)) < 1e-12, [models{i, 2} ': scores from the file']);
  % A model structure is taken as it is, as linearmodel converts it.
  expect_equal(linearpredict(loadmodel(model_file), X), loaded_labels, [models{i, 2} ': the structure']);
end
% The last model's: logical classes are the labels 0 and 1.
expect_equal(loaded.ClassNames, [0; 1], 'the classes of a file are its labels');
expect_equal({loaded.Bias, loaded.C}, {0.5, []}, 'the settings a file keeps');
