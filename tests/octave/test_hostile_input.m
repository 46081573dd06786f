% Hostile input: arrays, options and structures that once read freed or
% foreign memory, allocated without bound, raised through the modules or
% hung the solvers.  Each is refused with one message and empty answers.
y = [1; 2; 1; 2];
X = sparse([1 0 1; 0 1 0; 1 1 0; 0 1 1]);
m = fitmex(y, X, '-q');
length_message = "Length of label vector does not match # of instances.\n";
column_message = "label (1st argument) should be a vector (# of column is 1).\n";
complex_message = "Error: label vector and instance matrix must not be complex\n";
prefix = "Error: can't read model: ";
with = @(field, value) setfield(m, field, value);

% Labels must hold exactly one value per instance: rows without values,
% or more values than rows, are not labels of the instances.
expect_failure(@fitmex, {
  {zeros(4, 0), X}, length_message
  {zeros(4, 0, 2), X}, length_message
  {[y y], X}, length_message
  {cat(3, y, y), X}, length_message
  {zeros(3, 0), X', '', 'col'}, length_message
}, 1);
expect_failure(@scoremex, {
  {zeros(4, 0), X, m}, column_message
  {zeros(4, 0, 2), X, m}, column_message
  {cat(3, y, y), X, m}, column_message
  {zeros(3, 0), X, m}, length_message
}, 3);
% No values for no instances are still the labels of none.
expect_equal(fitmex(zeros(0, 3), sparse(0, 4), '-q').nr_class, 0, 'labels of no instances');

% Complex arrays are refused before any of their values is read: the host
% converts a complex array's storage when its values are asked for.
expect_failure(@fitmex, {
  {y, X * 1i}, complex_message
  {y, X' * 1i, '', 'col'}, complex_message
  {y * 1i, X}, complex_message
  {complex(y, 0), X}, complex_message
}, 1);
expect_failure(@scoremex, {
  {y, X * 1i, m}, complex_message
  {y, X' * 1i, m, '', 'col'}, complex_message
  {complex(y, 0), X, m}, complex_message
}, 3);
complex_fields = {
  with('Parameters', complex(1, 0)), 'field 1 ("Parameters") is complex'
  with('nr_class', 2i), 'field 2 ("nr_class") is complex'
  with('nr_feature', complex(3, 0)), 'field 3 ("nr_feature") is complex'
  with('bias', -1i), 'field 4 ("bias") is complex'
  with('Label', m.Label * 1i), 'field 5 ("Label") is complex'
  with('w', complex(m.w, 1)), 'field 6 ("w") is complex'
};
calls = cellfun(@(s) {y, X, s}, complex_fields(:, 1), 'UniformOutput', false);
texts = cellfun(@(t) [prefix t "\n"], complex_fields(:, 2), 'UniformOutput', false);
expect_failure(@scoremex, [calls, texts], 3);
