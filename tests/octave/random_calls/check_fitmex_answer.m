% message = check_fitmex_answer(args, answer, text): what is wrong with
% the answer of fitmex(args{:}), which printed text; empty when nothing
% is.  The answer is [] after a message, a 1x1 positive C after -C, a 1x1
% accuracy after -v, or a model that fits the training data.
function message = check_fitmex_answer(args, answer, text)
  message = '';
  if isempty(answer)
    return;
  end
  out = answer{1};
  if is_plain_double(out, [0 0])
    if isempty(text)
      message = 'fitmex answered [] without a message';
    end
  elseif isstruct(out)
    message = check_model(args, out);
  elseif is_plain_double(out, [1 1])
    message = check_accuracy(args, out);
  else
    message = ['fitmex answered a ' size_text(out)];
  end
end

% The instances in columns, and their labels truncated like the module's.
function [y, X] = training_data(args)
  X = args{2};
  if !(numel(args) == 4 && is_col_flag(args{4}))
    X = X.';
  end
  y = fix(real(args{1}(1:columns(X))));
  y = y(:);
end

function message = check_accuracy(args, accuracy)
  message = '';
  [~, X] = training_data(args);
  l = columns(X);
  correct = accuracy * l / 100;
  options = '';
  if numel(args) >= 3 && ischar(args{3})
    options = args{3};
  end
  if !isempty(strfind(options, '-C'))
    if !(accuracy > 0 && isfinite(accuracy))
      message = sprintf('fitmex answered a best C of %g', accuracy);
    end
  elseif isempty(strfind(options, '-v'))
    message = sprintf('fitmex answered %g without -v in the options', accuracy);
  elseif !(l == 0 && isnan(accuracy)) && ...
         !(abs(correct - round(correct)) < 1e-6 && correct >= 0 && correct <= l)
    message = sprintf('fitmex answered an accuracy of %g%% for %d instances', accuracy, l);
  end
end

function message = check_model(args, m)
  names = {'Parameters'; 'nr_class'; 'nr_feature'; 'bias'; 'Label'; 'w'};
  message = '';
  if !isequal(size(m), [1 1]) || !isequal(fieldnames(m), names)
    message = sprintf('fitmex answered a %s struct with the fields %s', size_text(m), ...
                      join_text(fieldnames(m), ', '));
    return;
  end
  for k = 1:4
    if !is_plain_double(m.(names{k}), [1 1])
      message = sprintf('the model field %s is a %s', names{k}, size_text(m.(names{k})));
      return;
    end
  end
  [y, X] = training_data(args);
  [~, first] = unique(y, 'first');
  labels = y(sort(first));
  K = weight_columns(m.nr_class, m.Parameters);
  R = m.nr_feature + (m.bias >= 0);
  if !any(m.Parameters == 0:6)
    message = sprintf('the model has the solver type %g', m.Parameters);
  elseif m.nr_class != numel(labels) || m.nr_feature != rows(X)
    message = sprintf('the model has %g classes and %g features, the data %d and %d', ...
                      m.nr_class, m.nr_feature, numel(labels), rows(X));
  elseif !(isempty(labels) && isempty(m.Label)) && ...
         !(is_plain_double(m.Label, [numel(labels) 1]) && isequal(m.Label, labels))
    message = sprintf('the model has the labels %s for %s', mat2str(m.Label), mat2str(labels));
  elseif !is_plain_double(m.w, [K R])
    message = sprintf('the model weights are a %s, not %dx%d', size_text(m.w), K, R);
  end
end
