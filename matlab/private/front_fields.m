% order = front_fields(s): the field names of s with those of the model
% structure first, in its order: Parameters, nr_class, nr_feature, bias,
% Label, w.  Raises linear:wrongType when s lacks one of them.
function order = front_fields(s)
  six = {'Parameters'; 'nr_class'; 'nr_feature'; 'bias'; 'Label'; 'w'};
  if !(isstruct(s) && isscalar(s) && all(isfield(s, six)))
    error('linear:wrongType', 'a model must be a model of linearfit or a model structure of fitmex or loadmodel, with the fields %s; got %s', ...
          strjoin(six', ', '), front_describe(s));
  end
  names = fieldnames(s);
  order = [six; names(!ismember(names, six))];
end
