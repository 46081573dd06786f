% item = random_pick(items): one element of the cell array items, each as
% likely as the others.
function item = random_pick(items)
  item = items{random_int(1, numel(items))};
end
