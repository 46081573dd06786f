% n = random_int(low, high, count): a uniformly drawn integer in
% [low, high], or a column of count of them.
function n = random_int(low, high, count = 1)
  n = low + floor(rand(count, 1) * (high - low + 1));
end
