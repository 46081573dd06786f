% yes = random_chance(p): true with probability p.
function yes = random_chance(p)
  yes = rand() < p;
end
