% package_round_trip(tarball, prefix, built_modules): installs the package
% from tarball into the throw-away folder prefix (its own package lists
% included, so the user's packages are neither read nor changed), loads it,
% reads the help of every function it lists, uses every module, and
% uninstalls it.  The modules that pkg built must give the same answers,
% bit for bit, as those of this build in the folder built_modules.
function package_round_trip(tarball, prefix, built_modules)
  mkdir(prefix);
  pkg('prefix', fullfile(prefix, 'share'), fullfile(prefix, 'arch'));
  pkg('local_list', fullfile(prefix, 'local_list'));
  pkg('global_list', fullfile(prefix, 'global_list'));
  pkg('install', '-local', tarball);
  installed = pkg('list');
  assert(numel(installed) == 1 && strcmp(installed{1}.name, 'linear'), 'pkg list after install');
  pkg('load', 'linear');

  check_functions(prefix, fullfile(installed{1}.dir, 'packinfo', 'INDEX'));
  [y, X] = random_problem(300, 40, [3 1 2], 5);
  from_package = answers(y, X);
  check_files(y, X, from_package{1}.model, prefix);

  pkg('unload', 'linear');
  pkg('uninstall', '-local', 'linear');
  assert(isempty(pkg('list')), 'pkg list after uninstall');
  assert(exist('fitmex') == 0, 'fitmex is still found after uninstall');
  left = [glob(fullfile(prefix, 'share', 'linear-*')); glob(fullfile(prefix, 'arch', 'linear-*'))];
  assert(isempty(left), 'left after uninstall: %s', strjoin(left', ' '));

  addpath(built_modules);
  from_build = answers(y, X);
  for k = 1:numel(from_build)
    assert(isequal(from_package{k}, from_build{k}), ...
           'the package''s modules differ from the build''s for %s', from_build{k}.options);
  end
end

% Every function the INDEX lists comes from the package, with its help;
% the modules are compiled ones, and every module built is listed.
function check_functions(prefix, index_file)
  lines = strsplit(fileread(index_file), "\n");
  functions = strtrim(lines(strncmp(lines, ' ', 1)));
  modules = glob(fullfile(prefix, 'arch', '*', '*', '*.mex'));
  [~, modules] = cellfun(@fileparts, modules, 'UniformOutput', false);
  expected = {'fitmex', 'scoremex', 'readsparse', 'writesparse', 'savemodel', 'loadmodel'};
  assert(all(ismember(expected, modules)), 'modules built: %s', strjoin(modules', ' '));
  assert(all(ismember([modules', {'linearfit', 'linearpredict', 'linearmodel', 'fashion_mnist_demo', 'fashion_mnist_read'}], functions)), ...
         'INDEX: %s', strjoin(functions, ' '));
  for name = functions
    location = which(name{1});
    assert(strncmp(location, prefix, numel(prefix)), '%s is not the package''s: %s', name{1}, location);
    assert(!isempty(strfind(lower(evalc(['help ' name{1}])), name{1})), 'help %s', name{1});
  end
  for name = modules'
    assert(exist(name{1}) == 3, '%s is not a compiled module', name{1});
    assert(!isempty(strfind(evalc(['help ' name{1}]), [upper(name{1}) '  '])), 'help %s', name{1});
  end
  assert(!isempty(strfind(evalc('help fitmex'), '-v n       n-fold cross-validation')));
end

% A model, its predictions and probability estimates or decision values of
% every solver type on both engines, and a cross-validation.
function results = answers(y, X)
  results = {};
  for type = 0:6
    for engine = {'', ' -n 3'}
      options = sprintf('-q -s %d -c 0.5 -B 1%s', type, engine{1});
      result.options = options;
      result.model = fitmex(y, X, options);
      probability = '';
      if any(type == [0 6])
        probability = '-b 1';
      end
      evalc('[result.predicted, result.accuracy, result.values] = scoremex(y, X, result.model, probability);');
      assert(result.accuracy(1) > 90, 'training accuracy of %s: %g%%', options, result.accuracy(1));
      results{end + 1} = result;
    end
  end
  % The functions in Octave's language, with their private helpers.
  result = struct('options', 'linearfit');
  result.model = linearfit(X, y, 'Solver', 'logistic', 'Threads', 2);
  [result.predicted, result.values] = linearpredict(result.model, X, 'Probability', true);
  results{end + 1} = result;
  result = struct('options', '-v 4 -n 2');
  evalc('[result.accuracy, result.predicted, result.values] = fitmex(y, X, ''-q -s 2 -v 4 -n 2'');');
  results{end + 1} = result;
end

% The package's data and model files read back what was written (the
% weights as the model file's 16 significant digits keep them).
function check_files(y, X, model, folder)
  data_file = fullfile(folder, 'data.txt');
  writesparse(data_file, y, X);
  [y_read, X_read] = readsparse(data_file);
  assert(isequal(y_read, y) && isequal(X_read, X), 'readsparse after writesparse');
  model_file = fullfile(folder, 'model.txt');
  savemodel(model_file, model);
  loaded = loadmodel(model_file);
  assert(isequal(rmfield(loaded, 'w'), rmfield(model, 'w')), 'loadmodel after savemodel');
  assert(max(abs(loaded.w(:) - model.w(:))) <= 1e-15 * max(abs(model.w(:))), 'loaded weights');
  delete(data_file, model_file);
end
