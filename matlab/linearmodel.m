% LINEARMODEL  The model of linearfit for a model structure.
%
%   mdl = linearmodel(model)
%   mdl = linearmodel(mdl)
%
%   model  a model structure, as fitmex returns it or loadmodel reads it
%          from a model file
%   mdl    a model of linearfit, as load read it: returned with the fields
%          of the model structure first again (a load of the -hdf5 format
%          sorts the fields by name; scoremex and savemodel find the six
%          by their names then, and take them by position as fitmex makes
%          them)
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
  front_need_inputs('linearmodel', nargin, 1, 'one model structure, as in mdl = linearmodel(loadmodel(''file.model''))');
  try
    order = front_fields(model);
  catch err
    error(err.identifier, 'linearmodel: %s', err.message);
  end
  model = orderfields(model, order);
  if isfield(model, 'ClassNames')
    mdl = model;
    return;
  end
  structure = cell2struct(struct2cell(model)(1:6), order(1:6));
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
