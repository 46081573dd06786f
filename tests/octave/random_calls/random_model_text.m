% text = random_model_text(): Octave source of a model structure written
% out field by field, with numbers from the sane to the absurd, fields
% missing, swapped or added, and struct arrays.
function text = random_model_text()
  fields = model_fields();
  fields = shuffled_fields(fields);
  pieces = cellfun(@(f) sprintf('''%s'', {%s}', f{1}, f{2}), fields, 'UniformOutput', false);
  if isempty(pieces)
    text = 'struct()';
  else
    text = sprintf('struct(%s)', join_text(pieces, ', '));
  end
  text = random_pick({text, text, text, text, text, ['[' text ', ' text ']'], ...
                      [text '([])'], sprintf('repmat(%s, 2, 2)', text)});
end

% The six fields as {name, value source} pairs.
function fields = model_fields()
  type = random_pick({0, 1, 2, 3, 4, 5, 6, -1, 7, NaN, 1.5, 2^31, Inf});
  k = random_pick({0, 1, 2, 2, 3, 4, -1, NaN, Inf, 2^31 - 1, 1e308, 2.5});
  n = random_pick({0, 1, 2, 3, 6, 2147483645, 2^31 - 3, 2^31 - 2, -1, NaN, 1e9});
  bias = random_pick({-1, -1, 0, 1, 0.5, NaN, Inf, -Inf, 1e308});
  fields = {{'Parameters', number_text(type)}, {'nr_class', number_text(k)}, ...
            {'nr_feature', number_text(n)}, {'bias', number_text(bias)}, ...
            {'Label', label_source(k)}, {'w', weight_source(type, k, n, bias)}};
  if random_chance(0.2)
    f = random_int(1, 6);
    fields{f}{2} = random_any_text();
  end
end

function text = label_source(k)
  count = k;
  if !(k >= 0 && k <= 5)
    count = 2;
  end
  count = max(0, floor(count) + random_pick({0, 0, 0, -1, 1}));
  labels = random_int(-3, 3, count);
  text = random_pick({literal_text(labels), literal_text(labels), '[NaN; 1]', 'int32([1; 2])', ...
                      '[2^31; 1]', '[]', '[1 2 3 4 5]'});
end

% Weights of the right count for small shapes, or slightly off.
function text = weight_source(type, k, n, bias)
  if k >= 0 && k <= 5 && n >= 0 && n <= 8 && k == floor(k) && n == floor(n)
    K = k;
    if k == 2 && type != 4
      K = 1;
    end
    R = n + (bias >= 0);
    count = max(0, K * R + random_pick({0, 0, 0, -1, 1}));
    text = literal_text(round(8 * rand(1, count) - 4) / 2);
  else
    text = random_pick({'[]', '1', 'ones(1, 10)', 'zeros(0, 3)'});
  end
end

function fields = shuffled_fields(fields)
  r = rand();
  if r < 0.1
    fields(random_int(1, numel(fields))) = [];
  elseif r < 0.2
    order = random_order(numel(fields));
    fields = fields(order);
  elseif r < 0.3
    fields{end + 1} = {'extra', random_any_text()};
  elseif r < 0.35
    fields = [{{'first', '1'}}, fields];
  end
end