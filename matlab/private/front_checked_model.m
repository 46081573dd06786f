% mdl = front_checked_model(who, mdl): a model of linearfit, or of
% linearmodel when mdl is a model structure of fitmex or loadmodel.
% Raises linear:wrongType for anything else.
function mdl = front_checked_model(who, mdl)
  if !(isstruct(mdl) && isscalar(mdl) && all(isfield(mdl, {'Parameters', 'nr_class', 'nr_feature', 'bias', 'Label', 'w'})))
    error('linear:wrongType', '%s: mdl must be a model of linearfit (or a model structure of fitmex or loadmodel); got %s', ...
          who, front_describe(mdl));
  end
  if !isfield(mdl, 'ClassNames')
    mdl = linearmodel(mdl);
  end
end
