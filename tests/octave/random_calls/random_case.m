% steps = random_case(seed, number): call number `number` of the random
% sequence `seed`, drawn afresh from those two numbers alone: a cell array
% of steps, each plain Octave code or one call of fitmex or scoremex
% (see code_step and call_step).
function steps = random_case(seed, number)
  rand('state', [seed; number]);
  kinds = {@fit_any, @fit_any, @fit_valid, @fit_valid, @fit_hostile, @fit_hostile, ...
           @score_any, @fit_score, @fit_score, @fit_score, @score_model, @score_model};
  if random_chance(0.01)
    steps = index_limits();
  else
    steps = random_pick(kinds)();
  end
end

% fitmex with any number of arguments of any kind.
function steps = fit_any()
  [setup, l, d] = random_problem_text();
  args = {random_pick({'y', random_labels_text(l), random_any_text()}), ...
          random_pick({'X', random_instances_text(l, d), random_any_text()}), ...
          random_pick({random_options_text('fitmex', 'hostile'), random_any_text()}), ...
          col_text(), random_any_text(), random_any_text()};
  count = random_pick({0, 1, 2, 2, 3, 3, 3, 4, 4, 5, 6});
  steps = {code_step(setup), fit_step(args(1:count))};
end

% A well-formed training call, in rows or in columns.
function steps = fit_valid()
  [setup, l, d] = random_problem_text();
  options = random_options_text('fitmex', 'valid');
  if random_chance(0.3)
    args = {'y', 'X''', options, '''col'''};
  else
    args = {'y', 'X', options};
  end
  steps = {code_step(setup), fit_step(args)};
end

% A training call with hostile labels, instances or options.
function steps = fit_hostile()
  [setup, l, d] = random_problem_text();
  args = {'y', 'X', random_options_text('fitmex', 'valid')};
  hostile = {random_labels_text(l), random_instances_text(l, d), random_options_text('fitmex', 'hostile')};
  spoil = random_pick({1, 2, 3, 3, [1 3], [2 3], [2 3]});
  args(spoil) = hostile(spoil);
  steps = {code_step(setup), fit_step(args)};
end

% scoremex with any number of arguments of any kind.
function steps = score_any()
  [setup, l, d] = random_problem_text();
  args = {random_pick({'y', random_labels_text(l), random_any_text()}), ...
          random_pick({'X', random_instances_text(l, d), random_any_text()}), ...
          random_pick({random_model_text(), random_any_text()}), ...
          random_pick({random_options_text('scoremex', 'hostile'), random_any_text()}), ...
          col_text(), random_any_text()};
  count = random_pick({0, 1, 2, 3, 3, 3, 4, 4, 5, 5, 6});
  steps = {code_step(setup), score_step(args(1:count))};
end

% A model from fitmex, perhaps spoiled, fed to scoremex with test data
% that may differ from the training data.
function steps = fit_score()
  [setup, l, d] = random_problem_text();
  options = random_options_text('fitmex', 'training');
  steps = {code_step(setup), fit_step({'y', 'X', options}, {'m'})};
  for k = 1:random_pick({0, 0, 0, 1, 1, 2, 3})
    steps{end + 1} = code_step(random_mutation_text(), true);
  end
  args = test_arguments(l, d);
  steps{end + 1} = score_step(args);
end

function args = test_arguments(l, d)
  instances = random_pick({'X', 'X', '[X sparse(rows(X), 2)]', 'X(:, 1:end-1)', 'X(:, 1:end-1)', 'X'''});
  args = {'y', instances, 'm', random_options_text('scoremex', 'valid')};
  if strcmp(instances, 'X''')
    args{5} = '''col''';
  end
  if random_chance(0.3)
    args{1} = random_labels_text(l);
  end
  if random_chance(0.3)
    args{2} = random_instances_text(l, d);
  end
  if random_chance(0.3)
    args{4} = random_options_text('scoremex', 'hostile');
  end
  if random_chance(0.1)
    args{5} = col_text();
  end
end

% scoremex on a model written out by hand.
function steps = score_model()
  [setup, l, d] = random_problem_text();
  args = {'y', 'X', random_model_text(), random_options_text('scoremex', 'valid')};
  steps = {code_step(setup), score_step(args(1:random_int(3, 4)))};
end

% Matrices with more features than 32-bit indices can count, given in
% columns so that the host need not transpose them.
function steps = index_limits()
  rows = random_pick({'2^31 - 1', '2^31', '2^31 + 3', '2^32 + 1', '1e15'});
  setup = sprintf('X = sparse([1 %s], [1 2], [1 1], %s, 2); y = [1; 2];', rows, rows);
  if random_chance(0.5)
    steps = {code_step(setup), fit_step({'y', 'X', '''-q''', '''col'''})};
  else
    steps = {code_step([setup ' m = struct(''Parameters'', 1, ''nr_class'', 2, ''nr_feature'', 3, ' ...
                        '''bias'', -1, ''Label'', [1; 2], ''w'', [1 2 3]);']), ...
             score_step({'y', 'X', 'm', '''''', '''col'''})};
  end
end

% The fourth argument of fitmex or the fifth of scoremex.
function text = col_text()
  text = random_pick({'''col''', '''col''', '''col''', '''COL''', '''col ''', ''' col''', '''row''', '''''', ...
                      '[''col'' repmat(''x'', 1, 3000)]', '[''col'' char(0) ''x'']', '{''col''}', ...
                      '[''col''; ''col'']', random_any_text()});
end

function step = fit_step(args, outputs = random_pick({{'m'}, {'m'}, {'m'}, {}}))
  step = call_step('fitmex', args, outputs);
end

function step = score_step(args)
  step = call_step('scoremex', args, random_pick({{'p', 'a', 'v'}, {'p', 'a', 'v'}, {'p', 'a'}, {'p'}, {}}));
end
