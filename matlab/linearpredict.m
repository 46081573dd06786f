% LINEARPREDICT  Predict with a model of linearfit, with options by name.
%
%   labels = linearpredict(mdl, X)
%   [labels, scores] = linearpredict(mdl, X, Name, Value, ...)
%
%   mdl  a model of linearfit or linearmodel (a model structure of fitmex
%        or loadmodel is taken too, as linearmodel converts it)
%   X    the instances, one per row (one per column with 'Columns', true):
%        a sparse or full matrix of double, single or logical values, all
%        finite, converted once as linearfit converts its X (a sparse
%        double matrix is used as it is).  Features beyond those of the
%        model are ignored.
%
%   Options (names in any case):
%     'Probability'  true: scores are probabilities, for the solvers
%                    'logistic' and 'l1logistic' only (default false)
%     'Threads'      predict on this many threads; the results are the
%                    same for every count (default 1)
%     'Columns'      true when X holds one instance per column (default false)
%
%   Outputs: labels, the predicted class of each instance, in the type of
%   mdl.ClassNames (a column, or the rows of a char matrix); scores, one
%   row per instance and one column per class of mdl.ClassNames: the
%   decision values of scoremex (for two classes, those of the first
%   class and their negation), or with 'Probability' the probability of
%   each class.  Nothing is printed, and no labels are needed.
%
%   Every failure raises an error with an identifier, as linearfit's do,
%   and linear:probabilityUnsupported for probabilities of a solver that
%   has none.
%
%   Example, from the top of the source tree, on the small text set of 20
%   classes in examples/data:
%     [y, X] = readsparse('examples/data/debtext-small.train.txt');
%     [yt, Xt] = readsparse('examples/data/debtext-small.test.txt', size(X, 2));
%     mdl = linearfit(X, y, 'Solver', 'logistic', 'C', 16, 'Bias', false);
%     [labels, probabilities] = linearpredict(mdl, Xt, 'Probability', true);
%     printf('accuracy %.4f, %d x %d probabilities\n', mean(labels == yt), size(probabilities))
%     % prints accuracy 0.8171, 257 x 20 probabilities
%
%   See also LINEARFIT, LINEARMODEL, SCOREMEX.
function [labels, scores] = linearpredict(mdl, X, varargin)
  who = 'linearpredict';
  front_need_inputs(who, nargin, 2, 'a model and the instances X, as in labels = linearpredict(mdl, X)');
  mdl = front_checked_model(who, mdl);
  table = {
    'Probability', 'flag', false
    'Threads', 'count 1 4', []
    'Columns', 'flag', false
  };
  options = front_options(who, varargin, table);
  if options.Probability && !any(mdl.Parameters == [0 6])
    error('linear:probabilityUnsupported', 'linearpredict: ''Probability'' needs a model of the solver ''logistic'' or ''l1logistic''; mdl is of ''%s'': pass ''Probability'', false', ...
          mdl.Solver);
  end
  [X, count] = front_instances(who, X, options.Columns);
  text = sprintf('-b %d', options.Probability);
  if !isempty(options.Threads)
    text = sprintf('%s -n %d', text, options.Threads);
  end
  flag = '';
  if options.Columns
    flag = 'col';
  end
  codes = front_codes(mdl.ClassNames);
  if count == 0
    labels = mdl.ClassNames([], :);
    scores = zeros(0, rows(mdl.ClassNames));
    return;
  end
  out = front_call(who, @scoremex, {zeros(count, 1), X, mdl, text, flag}, 3, false);
  labels = front_class_of(out{1}, mdl.ClassNames);
  scores = front_by_class(out{3}, mdl.Label, codes);
end
