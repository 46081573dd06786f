% message = check_scoremex_answer(args, answer, text): what is wrong with
% the answer of scoremex(args{:}), which printed text; empty when nothing
% is.  The answer is all [] after a message, or l predicted labels from
% the model's labels, their accuracy and the l x K decision values (or
% probability estimates) that the model's weights give.
function message = check_scoremex_answer(args, answer, text)
  message = '';
  if isempty(answer)
    return;
  end
  empty = cellfun(@(out) is_plain_double(out, [0 0]), answer);
  if all(empty)
    if isempty(text)
      message = 'scoremex answered [] without a message';
    end
    return;
  end
  model = read_model(args{3});
  dec = decision_values(test_instances(args, model.nr_feature), model);
  l = rows(dec.value);
  p = answer{1};
  if !is_plain_double(p, [l 1])
    message = sprintf('the predicted labels are a %s for %d instances', size_text(p), l);
  elseif numel(answer) >= 2
    message = check_accuracy(answer{2}, p, args{1}(1:l));
  end
  if isempty(message)
    message = check_labels(p, dec, model);
  end
  if isempty(message) && numel(answer) >= 3
    message = check_values(answer{3}, dec, model);
  end
end

% The model as scoremex reads it: its first element, fields by position
% (by name where the six names are all there, not all in their places),
% real parts only, numbers truncated toward zero.
function model = read_model(structure)
  names = {'Parameters'; 'nr_class'; 'nr_feature'; 'bias'; 'Label'; 'w'};
  [found, places] = ismember(names, fieldnames(structure));
  if !all(found) || isequal(places(:)', 1:6)
    places = 1:6;
  end
  values = struct2cell(structure(1));
  c = cellfun(@real, values(places), 'UniformOutput', false);
  model.type = fix(c{1}(1));
  model.nr_class = fix(c{2}(1));
  model.nr_feature = fix(c{3}(1));
  model.bias = c{4}(1);
  model.label = fix(c{5}(1:model.nr_class));
  model.label = model.label(:);
  model.K = weight_columns(model.nr_class, model.type);
  R = model.nr_feature + (model.bias >= 0);
  model.W = reshape(c{6}(1:model.K * R), model.K, R);
end

% The instances in rows, cut to the model's features; the columns beyond
% these are dropped before the transpose.
function X = test_instances(args, nr_feature)
  X = args{2};
  if numel(args) == 5 && is_col_flag(args{5})
    X = X(1:min(rows(X), nr_feature), :).';
  else
    X = X(:, 1:min(columns(X), nr_feature));
  end
  X = real(X);
end

% The decision values of the rows of X with their error bound; values
% that are not finite are not compared.  Features that X lacks add
% nothing; the bias feature, present in every row, always adds its term.
function dec = decision_values(X, model)
  W = model.W(:, 1:columns(X));
  dec.value = full(X * W.');
  dec.bound = full(abs(X) * abs(W).');
  if model.bias >= 0
    dec.value += model.bias * model.W(:, end).';
    dec.bound += abs(model.bias * model.W(:, end).');
  end
  dec.bound = 1e-9 * (1 + dec.bound);
  dec.known = isfinite(dec.value) & isfinite(dec.bound);
end

function message = check_accuracy(accuracy, p, given)
  message = '';
  expected = 100 * sum(p == real(given(:))) / numel(p);
  if !is_plain_double(accuracy, [1 1])
    message = ['the accuracy is a ' size_text(accuracy)];
  elseif !(abs(accuracy - expected) < 1e-9 || (isnan(accuracy) && isnan(expected)))
    message = sprintf('the accuracy is %.17g, not %.17g', accuracy, expected);
  end
end

% Each label is the model's for the values, where these leave no doubt.
function message = check_labels(p, dec, model)
  message = '';
  k = model.nr_class;
  if k == 0
    expected = zeros(size(p));
    sure = true(size(p));
  elseif k <= 2
    first = dec.value(:, 1);
    expected = model.label(1 + (first <= 0 & k == 2));
    sure = k == 1 | (dec.known(:, 1) & abs(first) > dec.bound(:, 1));
  else
    [best, at] = max(dec.value, [], 2);
    others = dec.value;
    others(sub2ind(size(others), (1:rows(others))', at)) = -Inf;
    second = max(others, [], 2);
    expected = model.label(at);
    sure = all(dec.known, 2) & best - second > max(dec.bound, [], 2) * 2;
  end
  wrong = find(sure & p != expected(:), 1);
  if !isempty(wrong)
    message = sprintf('instance %d is predicted as %g, not %g', wrong, p(wrong), expected(wrong));
  end
end

% Decision values, or probability estimates for logistic regression.
function message = check_values(v, dec, model)
  message = '';
  l = rows(dec.value);
  k = model.nr_class;
  probability = any(model.type == [0 6]);
  if !(is_plain_double(v, [l model.K]) || (probability && is_plain_double(v, [l k])))
    message = sprintf('the values are a %s for %d instances and %d classes', size_text(v), l, k);
  elseif !(matches(v, dec.value, dec) || (probability && matches(v, estimates(dec.value, k), dec)))
    i = find(any(v(:, 1:model.K) != dec.value & all(dec.known, 2), 2), 1);
    if isempty(i)
      i = 1;
    end
    message = sprintf('the values of instance %d are %s, the weights give %s', i, mat2str(v(i, :)), ...
                      mat2str(dec.value(i, :)));
  end
end

function p = estimates(value, k)
  s = 1 ./ (1 + exp(-value));
  if k == 2
    p = [s, 1 - s];
  else
    p = s ./ sum(s, 2);
  end
end

function yes = matches(v, expected, dec)
  yes = isequal(size(v), size(expected));
  if yes && !isempty(v)
    known = all(dec.known, 2);
    scale = max(dec.bound, [], 2) + 1e-12;
    v = v(known, :);
    expected = expected(known, :);
    yes = all(all(abs(v - expected) <= scale(known) | (isnan(v) & isnan(expected))));
  end
end
