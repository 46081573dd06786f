% LINEARMODEL  The model of linearfit for a model structure.
%
%   mdl = linearmodel(model)
%
%   model  a model structure, as fitmex returns it or loadmodel reads it
%          from a model file
%
%   Output: the model that linearfit returns and linearpredict takes, with
%   the classes of model.Label, sorted, as ClassNames (numbers), the
%   solver's name and weights, and [] for the settings that a model
%   structure does not keep (C, Tolerance, ClassWeights, Threads).  The
%   structure itself stays its first six fields, so that savemodel writes
%   the same file again.
%
%   Example, from the top of the source tree, on the small text set of 20
%   classes in examples/data:
%     [y, X] = readsparse('examples/data/debtext-small.train.txt');
%     mdl = linearfit(X, y, 'Solver', 'logistic');
%     savemodel('debtext.model', mdl);
%     same = linearmodel(loadmodel('debtext.model'));
%     printf('%s, %d classes, same labels: %d\n', same.Solver, numel(same.ClassNames), isequal(linearpredict(same, X), linearpredict(mdl, X)))
%     % prints logistic, 20 classes, same labels: 1
%
%   See also LINEARFIT, LINEARPREDICT, LOADMODEL, SAVEMODEL.
function mdl = linearmodel(model)
  fields = {'Parameters', 'nr_class', 'nr_feature', 'bias', 'Label', 'w'};
  if nargin != 1 || !(isstruct(model) && isscalar(model) && all(isfield(model, fields)))
    if nargin == 0
      model = [];
    end
    error('linear:wrongType', 'linearmodel: model must be a model structure of fitmex or loadmodel, with the fields %s; got %s', ...
          strjoin(fields, ', '), front_describe(model));
  end
  structure = struct();
  for field = fields
    structure.(field{1}) = model.(field{1});
  end
  if !(isnumeric(model.Parameters) && isscalar(model.Parameters) && any(model.Parameters == 0:6))
    error('linear:outOfRange', 'linearmodel: model.Parameters must be a solver type from 0 to 6; got %s', front_describe(model.Parameters));
  end
  bias = structure.bias;
  if bias < 0
    bias = false;
  end
  settings = struct('C', [], 'Bias', bias, 'Tolerance', [], 'ClassWeights', [], 'Threads', []);
  mdl = front_model(structure, sort(double(structure.Label(:))), settings);
end
