% order = random_order(n): the numbers 1 to n in a random order (a row).
function order = random_order(n)
  [~, order] = sort(rand(1, n));
end
