% LINEARFIT  Train a linear classifier, with options by name.
%
%   mdl = linearfit(X, y)
%   mdl = linearfit(X, y, Name, Value, ...)
%   [cv, mdl] = linearfit(X, y, 'KFold', k, ...)
%   mdl = linearfit(X, y, 'SearchC', true, ...)
%
%   X  the instances, one per row (one per column with 'Columns', true):
%      a sparse or full matrix of double, single or logical values, all
%      finite.  A sparse double matrix is used as it is, without a copy;
%      any other is converted once into a sparse double one: a full matrix
%      costs one pass over all its elements and memory for its non-zeros,
%      a sparse logical one a copy of its non-zeros.
%   y  the labels, one per instance: a numeric or logical vector, a
%      cellstr, or a char matrix of one row per label.
%
%   Options (names in any case):
%     'Solver'       'logistic' (0), 'l2svm-dual' (1, the default),
%                    'l2svm' (2), 'svm-dual' (3), 'crammer-singer' (4),
%                    'l1svm' (5) or 'l1logistic' (6), by name or number:
%                    L2-regularized logistic regression, L2-loss support
%                    vector classification in its dual and primal forms,
%                    L1-loss support vector classification, the multi-class
%                    machine of Crammer and Singer, and the L1-regularized
%                    L2-loss support vector and logistic regression.
%     'C'            the cost C, a number > 0 (default 1)
%     'Bias'         every instance gets one more feature of this value,
%                    whose weights are the intercept: a number >= 0, true
%                    (1, the default) or false (none)
%     'ClassWeights' C of a class times a factor > 0: a cell array of
%                    {class, factor} rows, or a vector of one factor per
%                    class in the order of ClassNames
%     'Tolerance'    of the stopping rule, a number > 0 (default 0.01 for
%                    'logistic', 'l2svm', 'l1svm' and 'l1logistic', else 0.1)
%     'Threads'      train with the parallel engine on this many threads,
%                    whose results are the same for every count (default:
%                    the serial engine); see help fitmex
%     'Verbose'      true prints the solvers' progress, and with 'KFold'
%                    the accuracy (default false: nothing is printed)
%     'Columns'      true when X holds one instance per column (default false)
%     'KFold'        k >= 2: k-fold cross-validation in place of a model
%     'SearchC'      true: search C by cross-validation ('KFold' folds, 5
%                    by default), from 'C' when given, then train at the best
%
%   Output: mdl, a plain structure (save and load keep it in every format)
%   whose first six fields are the model structure of fitmex (Parameters,
%   nr_class, nr_feature, bias, Label, w), so that scoremex and savemodel
%   take mdl as it is, then
%     ClassNames   the classes, sorted as unique sorts them, in y's type
%     Solver       the solver's name
%     C, Bias, Tolerance, ClassWeights (one factor per class), Threads
%                  ([] for the serial engine): the settings of training
%     Weights      features x classes: the weights, columns as ClassNames
%     Intercept    1 x classes: the bias feature's weights times its value
%   so that X * mdl.Weights + mdl.Intercept are the decision values of
%   linearpredict, up to rounding.  With 'SearchC', also SearchC, a
%   structure: Path (one row [C accuracy passes] per C tried, in
%   increasing C, accuracies in percent, passes those of the solvers at
%   that C), BestC and BestAccuracy; mdl.C is the best C.  For two
%   classes the weights of the second class are those of the first
%   negated.  Use linearpredict to predict, and linearmodel for a model
%   read by loadmodel.
%
%   With 'KFold', cv holds ClassNames, KFold, Labels (each instance's label
%   from the model of the folds that did not see it, in the type of
%   ClassNames), Scores (its decision values, one column per class of
%   ClassNames; NaN for a class its folds' model never met) and Accuracy
%   (the percentage of Labels that are right); mdl, when asked for, is the
%   model trained on all the data.
%
%   Labels that are whole numbers within the 32-bit integers are the
%   labels of the model structure (and of model files); other classes are
%   numbered by their position in ClassNames.  For the same options and
%   numeric labels, linearfit trains the very model of fitmex: with
%   default options, fitmex(y, X, '-B 1 -q').
%
%   Every failure raises an error with an identifier: linear:missingInput,
%   linear:unknownOption, linear:missingValue, linear:wrongType,
%   linear:outOfRange, linear:notFinite, linear:sizeMismatch,
%   linear:oneClass, and for what the library refuses,
%   linear:outOfMemory, linear:tooLarge or linear:refused.
%
%   Example, from the top of the source tree, on the small text set of 20
%   classes in examples/data:
%     [y, X] = readsparse('examples/data/debtext-small.train.txt');
%     mdl = linearfit(X, y, 'Solver', 'l2svm', 'Bias', false);
%     disp(mdl.Solver)
%     % prints l2svm
%     cv = linearfit(X, y, 'Solver', 'l2svm', 'Bias', false, 'KFold', 5);
%     printf('%.4f%%\n', cv.Accuracy)
%     % prints 80.7619%
%     best = linearfit(X, y, 'Solver', 'l2svm', 'SearchC', true, 'Threads', 4);
%     printf('C = %g\n', best.C)
%     % prints C = 4
%
%   See also LINEARPREDICT, LINEARMODEL, FITMEX.
function [result, mdl] = linearfit(X, y, varargin)
  who = 'linearfit';
  front_need_inputs(who, nargin, 2, 'the instances X and their labels y, as in mdl = linearfit(X, y)');
  table = {
    'Solver', 'as given', 1
    'C', 'positive', 1
    'Bias', 'as given', 1
    'ClassWeights', 'as given', []
    'Tolerance', 'positive', []
    'Threads', 'count 1 4', []
    'Verbose', 'flag', false
    'Columns', 'flag', false
    'KFold', 'count 2 5', []
    'SearchC', 'flag', false
  };
  options = front_options(who, varargin, table);
  options.Solver = solver_type(options.Solver);
  options.Bias = bias_value(options.Bias);
  if isempty(options.Tolerance)
    options.Tolerance = 0.1;
    if any(options.Solver == [0 2 5 6])
      options.Tolerance = 0.01;
    end
  end
  layout = 'one instance per row';
  if options.Columns
    layout = 'one instance per column';
  end
  [X, count] = front_instances(who, X, options.Columns);
  if count == 0
    error('linear:sizeMismatch', 'linearfit: X has no instances (it is %s, %s): give at least one', front_size(X), layout);
  end
  [class_names, codes] = front_labels(who, y, count, layout);
  options.ClassWeights = class_weights(options.ClassWeights, class_names);
  if options.SearchC && rows(class_names) < 2
    error('linear:oneClass', 'linearfit: ''SearchC'' needs instances of at least two classes; y holds one class only');
  end

  text = option_text(options, class_names);
  call = @(text, nout) front_call(who, @fitmex, {codes, X, text, layout_flag(options)}, nout, options.Verbose);
  settings = options;
  if options.Bias < 0
    settings.Bias = false;
  end
  if options.SearchC
    out = call([text ' -C'], 3);
    settings.C = out{1};
    result = trained(call, options, settings, class_names, out{1});
    result.SearchC = struct('Path', out{3}, 'BestC', out{1}, 'BestAccuracy', out{2});
  elseif !isempty(options.KFold)
    out = call(sprintf('%s -v %d', text, options.KFold), 4);
    result.ClassNames = class_names;
    result.KFold = options.KFold;
    result.Labels = front_class_of(out{2}, class_names);
    result.Scores = front_by_class(out{3}, out{4}, front_codes(class_names));
    result.Accuracy = out{1};
    if nargout > 1
      mdl = trained(call, options, settings, class_names, options.C);
    end
  else
    result = trained(call, options, settings, class_names, options.C);
  end
end

% The model trained at C.
function mdl = trained(call, options, settings, class_names, C)
  options.C = C;
  options.given.C = true;
  out = call(option_text(options, class_names), 1);
  mdl = front_model(out{1}, class_names, settings);
end

% The options of fitmex for the settings, but those of -v and -C.
function text = option_text(options, class_names)
  text = sprintf('-s %d -e %.17g -B %.17g', options.Solver, options.Tolerance, options.Bias);
  if options.given.C
    text = sprintf('%s -c %.17g', text, options.C);
  end
  codes = front_codes(class_names);
  for k = find(options.ClassWeights(:)' != 1)
    text = sprintf('%s -w%d %.17g', text, codes(k), options.ClassWeights(k));
  end
  if !isempty(options.Threads)
    text = sprintf('%s -n %d', text, options.Threads);
  end
  if !options.Verbose
    text = [text ' -q'];
  end
end

function flag = layout_flag(options)
  flag = '';
  if options.Columns
    flag = 'col';
  end
end

function type = solver_type(value)
  names = front_solvers();
  if ischar(value) && rows(value) <= 1
    type = find(strcmpi(value, names)) - 1;
    if isempty(type)
      error('linear:outOfRange', 'linearfit: ''Solver'' names no solver; got %s: the solvers are %s, or their numbers 0 to 6', ...
            front_describe(value), strjoin(names, ', '));
    end
  elseif isnumeric(value) && isreal(value) && isscalar(value)
    if !isfinite(value) || value != round(value) || value < 0 || value > 6
      error('linear:outOfRange', 'linearfit: ''Solver'' takes a whole number from 0 to 6 or a name (%s); got %s', ...
            strjoin(names, ', '), front_describe(value));
    end
    type = double(value);
  else
    error('linear:wrongType', 'linearfit: ''Solver'' takes a name (%s) or a number from 0 to 6; got %s: pass for example ''Solver'', ''logistic''', ...
          strjoin(names, ', '), front_describe(value));
  end
end

% The bias of fitmex's -B: -1 for none.
function bias = bias_value(value)
  if islogical(value) && isscalar(value)
    bias = 2 * double(value) - 1;
  elseif isnumeric(value) && isreal(value) && isscalar(value)
    bias = full(double(value));
    if !isfinite(bias)
      error('linear:notFinite', 'linearfit: ''Bias'' must be finite; got %s: pass for example ''Bias'', 1', front_describe(value));
    elseif bias < 0
      error('linear:outOfRange', 'linearfit: ''Bias'' must be 0 or more; got %s: pass ''Bias'', false for no bias', front_describe(value));
    end
  else
    error('linear:wrongType', 'linearfit: ''Bias'' takes a number >= 0, true or false; got %s: pass for example ''Bias'', 1', ...
          front_describe(value));
  end
end

% One factor per class, in the order of class_names.
function factors = class_weights(value, class_names)
  count = rows(class_names);
  factors = ones(count, 1);
  if isempty(value)
    return;
  end
  if iscell(value) && columns(value) == 2
    for i = 1:rows(value)
      k = front_class_index(value{i, 1}, class_names);
      if isempty(k)
        error('linear:outOfRange', 'linearfit: ''ClassWeights'' row %d names %s, which is no class of y: the classes are ClassNames = unique(y)', ...
              i, front_describe(value{i, 1}));
      end
      factors(k) = factor(value{i, 2}, sprintf('the factor of row %d', i));
    end
  elseif isnumeric(value) && isreal(value) && isvector(value) && numel(value) == count
    for k = 1:count
      factors(k) = factor(value(k), sprintf('factor %d', k));
    end
  else
    error('linear:wrongType', 'linearfit: ''ClassWeights'' takes a cell array of {class, factor} rows or a vector of %d factors, one per class of unique(y); got %s', ...
          count, front_describe(value));
  end
end

function value = factor(value, what)
  if !(isnumeric(value) && isreal(value) && isscalar(value))
    error('linear:wrongType', 'linearfit: ''ClassWeights'': %s must be a number > 0; got %s', what, front_describe(value));
  elseif !isfinite(value)
    error('linear:notFinite', 'linearfit: ''ClassWeights'': %s must be finite; got %s', what, front_describe(value));
  elseif value <= 0
    error('linear:outOfRange', 'linearfit: ''ClassWeights'': %s must be greater than 0; got %s', what, front_describe(value));
  end
  value = full(double(value));
end
