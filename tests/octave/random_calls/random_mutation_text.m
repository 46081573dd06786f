% text = random_mutation_text(): one statement that spoils the model m in
% place: a field removed, reordered, renamed, of a wrong type, empty,
% non-finite or out of range, weights or labels of the wrong length,
% extra fields or struct arrays.
function text = random_mutation_text()
  fields = {'Parameters', 'nr_class', 'nr_feature', 'bias', 'Label', 'w'};
  field = random_pick(fields);
  values = {'[]', 'NaN', 'Inf', '-Inf', '-1', '-2^31', '2^31', '2147483645', '2147483647', '1e308', ...
            '0', '1.5', 'int32(1)', 'single(1)', '''x''', '{1}', 'struct()', 'sparse(1)', '1i', ...
            'zeros(1, 0)', 'ones(2, 2)', 'true', '@sin'};
  text = random_pick({
    sprintf('m = rmfield(m, ''%s'');', field)
    'm = orderfields(m);'
    sprintf('m = orderfields(m, %s);', literal_text(random_order(6)))
    'm = cell2struct(struct2cell(m), {''a''; ''b''; ''c''; ''d''; ''e''; ''f''});'
    sprintf('m.%s = %s;', field, random_pick(values))
    sprintf('m.%s = %s;', field, random_pick(values))
    sprintf('m.%s = %s;', field, random_any_text())
    'm.w = m.w(1:end-1);'
    'm.w = m.w(:, 1:end-1);'
    'm.w = [m.w m.w];'
    'm.w = m.w'';'
    'm.w(1) = NaN;'
    'm.w = m.w * 1e308;'
    'm.w = complex(m.w, 1);'
    'm.Label = m.Label(1:end-1);'
    'm.Label = [m.Label; 7];'
    'm.Label = m.Label'';'
    'm.Label(1) = 2^31;'
    'm.nr_class = m.nr_class + 1;'
    'm.nr_class = m.nr_class - 1;'
    'm.nr_class = 0;'
    'm.nr_feature = m.nr_feature + 1;'
    'm.nr_feature = 2147483645;'
    'm.nr_feature = 0;'
    'm.bias = 1;'
    'm.bias = -1;'
    'm.Parameters = 4;'
    'm.Parameters = 0;'
    'm.extra = 1;'
    'm = [m m];'
    'm = m([]);'
    'm = repmat(m, 2, 1);'
    'm(2).Parameters = ''x'';'
    'm = struct(''inner'', {m});'});
end