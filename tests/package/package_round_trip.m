% package_round_trip(tarball, prefix): installs the package from tarball
% into the throw-away folder prefix (its own package lists included, so
% the user's packages are neither read nor changed), loads it, trains and
% predicts with it, reads the help of every function it lists, and
% uninstalls it.
function package_round_trip(tarball, prefix)
  mkdir(prefix);
  pkg('prefix', fullfile(prefix, 'share'), fullfile(prefix, 'arch'));
  pkg('local_list', fullfile(prefix, 'local_list'));
  pkg('global_list', fullfile(prefix, 'global_list'));
  pkg('install', '-local', tarball);
  installed = pkg('list');
  assert(numel(installed) == 1 && strcmp(installed{1}.name, 'linear'), 'pkg list after install');
  pkg('load', 'linear');

  % Every function the INDEX lists comes from the package, with its help;
  % the modules are compiled ones, and every module built is listed.
  functions = index_functions(fullfile(installed{1}.dir, 'packinfo', 'INDEX'));
  modules = glob(fullfile(prefix, 'arch', '*', '*', '*.mex'));
  [~, modules] = cellfun(@fileparts, modules, 'UniformOutput', false);
  assert(all(ismember([{'fitmex', 'scoremex', 'fashion_mnist_demo'}, modules'], functions)), ...
         'INDEX: %s', strjoin(functions, ' '));
  for name = functions
    location = which(name{1});
    assert(strncmp(location, prefix, numel(prefix)), '%s is not the package''s: %s', name{1}, location);
    text = evalc(['help ' name{1}]);
    assert(!isempty(strfind(lower(text), name{1})), 'help %s:\n%s', name{1}, text);
  end
  for name = modules'
    assert(exist(name{1}) == 3, '%s is not a compiled module', name{1});
    assert(!isempty(strfind(evalc(['help ' name{1}]), [upper(name{1}) '  '])), 'help %s', name{1});
  end
  assert(!isempty(strfind(evalc('help fitmex'), '-v n       n-fold cross-validation')));

  % Three classes, each apart from the others along its own feature.
  labels = [1; 1; 2; 2; 3; 3];
  instances = sparse([2 0 0; 3 0 0; 0 2 0; 0 3 0; 0 0 2; 0 0 3]);
  model = fitmex(labels, instances, '-q -s 0 -c 10');
  assert(isequal(model.Label, [1; 2; 3]) && isequal(size(model.w), [3 3]), 'model of the package');
  [predicted, accuracy, probabilities] = evalc_scoremex(labels, instances, model);
  assert(isequal(predicted, labels) && accuracy(1) == 100, 'predictions of the package');
  assert(all(abs(sum(probabilities, 2) - 1) < 1e-12), 'probabilities sum to one');

  pkg('unload', 'linear');
  pkg('uninstall', '-local', 'linear');
  installed = pkg('list');
  assert(isempty(installed), 'pkg list after uninstall');
  assert(exist('fitmex') == 0, 'fitmex is still found after uninstall');
  left = [glob(fullfile(prefix, 'share', 'linear-*')); glob(fullfile(prefix, 'arch', 'linear-*'))];
  assert(isempty(left), 'left after uninstall: %s', strjoin(left', ' '));
end

% The functions that an INDEX file lists: its lines that start with a space.
function names = index_functions(index_file)
  lines = strsplit(fileread(index_file), "\n");
  names = strtrim(lines(strncmp(lines, ' ', 1)));
end

% scoremex's three answers, its accuracy line kept off the test's output.
function [predicted, accuracy, probabilities] = evalc_scoremex(labels, instances, model)
  evalc('[predicted, accuracy, probabilities] = scoremex(labels, instances, model, ''-b 1'');');
end
