% K = weight_columns(nr_class, solver_type): the columns of a model's
% weights: one for two classes, but for the multi-class solver type 4,
% else one per class.
function K = weight_columns(nr_class, solver_type)
  if nr_class == 2 && solver_type != 4
    K = 1;
  else
    K = nr_class;
  end
end
