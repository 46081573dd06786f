% mdl = front_model(structure, class_names, settings): the model of
% linearfit from a model structure of fitmex or loadmodel, whose classes
% class_names are (sorted as unique sorts them; their codes, front_codes,
% are the structure's labels), and the settings it was trained with
% (fields C, Bias, Tolerance, ClassWeights, Threads).  The structure's six
% fields come first, as they are, so that scoremex and savemodel take the
% model itself.
function mdl = front_model(structure, class_names, settings)
  mdl = structure;
  mdl.ClassNames = class_names;
  names = front_solvers();
  mdl.Solver = names{structure.Parameters + 1};
  for field = {'C', 'Bias', 'Tolerance', 'ClassWeights', 'Threads'}
    mdl.(field{1}) = settings.(field{1});
  end
  % w holds a row per class (one for two classes), a column per feature
  % and, with a bias, a last column of the bias feature's weights.
  features = structure.nr_feature;
  weights = front_by_class(structure.w', structure.Label, front_codes(class_names));
  mdl.Weights = weights(1:features, :);
  if structure.bias >= 0
    mdl.Intercept = structure.bias * weights(features + 1, :);
  else
    mdl.Intercept = zeros(1, columns(weights));
  end
end
