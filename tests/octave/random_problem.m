% [y, X] = random_problem(l, d, classes, seed): l sparse instances of d
% features (about 30% non-zero) labelled from classes, each class made
% learnable by shifting one feature of its instances.
function [y, X] = random_problem(l, d, classes, seed)
  rand('seed', seed);
  c = floor(rand(l, 1) * numel(classes)) + 1;
  y = classes(c)(:);
  D = (rand(l, d) < 0.3) .* (2 * rand(l, d) - 1);
  D(sub2ind([l d], (1:l)', mod(c - 1, d) + 1)) += 1.5;
  X = sparse(D);
end
