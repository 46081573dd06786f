% The model structure: round trip through scoremex, fields by position
% (by name where all six are there out of place),
% truncated labels, and every malformed structure refused with a message
% and empty answers instead of a crash.
[y, X] = random_problem(30, 4, [1 2], 4);
m = fitmex(y, X, '-q -B 0.5');
expect_equal({m.Parameters, m.nr_class, m.nr_feature, m.bias, size(m.w)}, {1, 2, 4, 0.5, [1 5]}, 'fields');
[p, a, d] = scoremex(y, X, m);

% Fields are taken by position, not by name, and a seventh is ignored.
renamed = cell2struct(struct2cell(m), {'a'; 'b'; 'c'; 'd'; 'e'; 'f'});
extra = m;
extra.note = 'seventh field';
for other = {renamed, extra}
  [p2, a2, d2] = scoremex(y, X, other{1});
  expect_equal({p2, a2, d2}, {p, a, d}, 'structure read by position');
end

% A structure that holds all six names, but not in their places (as a
% file format that sorts fields by name leaves it, or a model of
% linearfit's with fields of its own before them), is read by the names:
% by position it would be another model.
sorted = orderfields(extra);
fronted = orderfields(setfield(m, 'Bias', 1), [7 1:6]);
for other = {sorted, fronted}
  [p2, a2, d2] = scoremex(y, X, other{1});
  expect_equal({p2, a2, d2}, {p, a, d}, 'structure read by its names');
end
by_position = tempname();
by_name = tempname();
savemodel(by_position, m);
savemodel(by_name, sorted);
expect_equal(fileread(by_name), fileread(by_position), 'the file of a structure read by its names');
delete(by_position);
delete(by_name);

% Every weight comes back: the decision values are X times w exactly as
% stored, for any weights written into the structure.
w = m;
w.w = [0.125, -2, 3.5, 1e-300, 0.75];
[~, ~, dec] = scoremex(y, X, w);
assert(max(abs(dec - [X, 0.5 * ones(rows(X), 1)] * w.w')) < 1e-12);

% Labels read back truncated toward zero.
t = m;
t.Label = [2.7; -1.5];
[p3, ~, d3] = scoremex(y, X, t);
expect_equal(p3, [2; -1](2 - (d3 > 0)), 'truncated labels');

% A model trained on no instance has no classes and predicts 0.
empty_model = fitmex(zeros(0, 1), sparse(0, 4), '-q');
expect_equal({empty_model.nr_class, size(empty_model.Label), size(empty_model.w)}, {0, [0 0], [0 4]}, 'empty model');
[p4, ~, d4] = scoremex([1; 2], sparse([1 0 0 0; 0 1 0 0]), empty_model);
expect_equal({p4, size(d4)}, {[0; 0], [2 0]}, 'empty model predictions');

% Malformed structures.
with = @(field, value) setfield(m, field, value);
prefix = "Error: can't read model: ";
cases = {
  m([]), 'the model structure has no element'
  rmfield(m, 'w'), 'the model structure has fewer than 6 fields'
  struct(), 'the model structure has fewer than 6 fields'
  with('Parameters', []), 'field 1 ("Parameters") is empty, sparse or not double'
  with('Parameters', int32(1)), 'field 1 ("Parameters") is empty, sparse or not double'
  with('nr_class', []), 'field 2 ("nr_class") is empty, sparse or not double'
  with('nr_class', single(2)), 'field 2 ("nr_class") is empty, sparse or not double'
  with('nr_feature', sparse(4)), 'field 3 ("nr_feature") is empty, sparse or not double'
  with('nr_feature', 'x'), 'field 3 ("nr_feature") is empty, sparse or not double'
  with('bias', zeros(1, 0)), 'field 4 ("bias") is empty, sparse or not double'
  with('bias', {0.5}), 'field 4 ("bias") is empty, sparse or not double'
  with('Label', int32([1; 2])), 'field 5 ("Label") is sparse or not double'
  with('w', sparse(m.w)), 'field 6 ("w") is sparse or not double'
  with('w', single(m.w)), 'field 6 ("w") is sparse or not double'
  with('Parameters', NaN), '"Parameters" is not a 32-bit integer'
  with('Parameters', 2^31), '"Parameters" is not a 32-bit integer'
  with('nr_class', -1), '"nr_class" is negative, not finite or beyond 32 bits'
  with('nr_class', Inf), '"nr_class" is negative, not finite or beyond 32 bits'
  with('nr_class', NaN), '"nr_class" is negative, not finite or beyond 32 bits'
  with('nr_class', 2^31), '"nr_class" is negative, not finite or beyond 32 bits'
  with('nr_feature', -1), '"nr_feature" is negative, not finite or beyond 32 bits'
  with('nr_feature', -Inf), '"nr_feature" is negative, not finite or beyond 32 bits'
  with('nr_feature', 2^31 - 2), '"nr_feature" is negative, not finite or beyond 32 bits'
  with('Label', 1), '"Label" holds fewer values than "nr_class"'
  with('Label', []), '"Label" holds fewer values than "nr_class"'
  with('nr_class', 3), '"Label" holds fewer values than "nr_class"'
  with('Label', [1; NaN]), '"Label" holds a value that is not a 32-bit integer'
  with('Label', [1; -2^31 - 1]), '"Label" holds a value that is not a 32-bit integer'
  with('w', m.w(1:4)), '"w" holds fewer values than "nr_class" and "nr_feature" require'
  with('w', []), '"w" holds fewer values than "nr_class" and "nr_feature" require'
  with('nr_feature', 5), '"w" holds fewer values than "nr_class" and "nr_feature" require'
  with('Parameters', 4), '"w" holds fewer values than "nr_class" and "nr_feature" require'
  setfield(with('Label', [1; 2; 3]), 'nr_class', 3), '"w" holds fewer values than "nr_class" and "nr_feature" require'
  with('nr_feature', 2^31 - 3), '"w" holds fewer values than "nr_class" and "nr_feature" require'
};
expect_failure(@scoremex, [cellfun(@(s) {y, X, s}, cases(:, 1), 'UniformOutput', false), ...
                           cellfun(@(t) [prefix t "\n"], cases(:, 2), 'UniformOutput', false)], 3);

% Fractional counts truncate like labels; more values than needed are fine.
ok = {with('nr_class', 2.9), with('nr_feature', 4.5), with('Label', [1; 2; 7]), ...
      with('w', [m.w 9]), with('Parameters', 1.5), with('nr_feature', 3)};
for i = 1:numel(ok)
  [p5, a5] = scoremex(y, X, ok{i});
  expect_equal(size(p5), [30 1], sprintf('acceptable structure %d', i));
end
