% Hostile input: arrays, options and structures that once read freed or
% foreign memory, allocated without bound, raised through the modules or
% hung the solvers.  Each is refused with one message and empty answers.
y = [1; 2; 1; 2];
X = sparse([1 0 1; 0 1 0; 1 1 0; 0 1 1]);
m = fitmex(y, X, '-q');
length_message = "Length of label vector does not match # of instances.\n";
column_message = "label (1st argument) should be a vector (# of column is 1).\n";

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
