% text = random_instances_text(l, d): Octave source of an instance
% argument made from the l x d sparse matrix X: dense, complex, logical,
% transposed, odd shapes and non-finite or extreme values.
function text = random_instances_text(l, d)
  r = rand();
  if r < 0.15
    text = random_any_text();
  elseif r < 0.5 && l > 0 && d > 0
    text = poisoned(l, d);
  else
    text = random_pick({
      'full(X)', 'X''', 'logical(X)', 'X * 1i', 'X + 1i * speye(size(X))', 'X(:, [])', 'X([], :)', ...
      sprintf('sparse(%d, 0)', l), 'sparse(0, 0)', '[X; X]', '[X X]', 'ones(2, 2, 2)', ...
      'int32(full(X))', 'single(full(X))', 'X * 1e308', 'X * 1e-320', 'X * -1e308', ...
      'sparse(full(X) + 1)', 'sparse(NaN(size(X)))', sprintf('sparse(%d, %d)', l, d)});
  end
end

% X with one or two extreme values put in.
function text = poisoned(l, d)
  text = 'X';
  for k = 1:random_int(1, 2)
    value = random_pick({'NaN', 'Inf', '-Inf', '1e308', '-1e308', 'realmin', '4.9e-324', '1e200', 'realmax'});
    text = sprintf('%s + sparse(%d, %d, %s, %d, %d)', text, random_int(1, l), random_int(1, d), value, l, d);
  end
end
