% [y, X] = in_order(y, X): the same instances, with the first instance of
% each class moved to the front in sorted order, so that the order of first
% appearance of the classes is the sorted order.
function [y, X] = in_order(y, X)
  [~, first] = unique(y, 'first');
  order = [first; setdiff((1:rows(y))', first)];
  y = y(order);
  X = X(order, :);
end
