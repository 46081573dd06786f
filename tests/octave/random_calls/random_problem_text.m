% [setup, l, d] = random_problem_text(): statements that set y (l labels)
% and X (an l x d sparse matrix) to a small random training problem,
% either written out or drawn from the host's seeded generator.
function [setup, l, d] = random_problem_text()
  classes = random_pick({[1 2], [-1 1], [0 1], [1 2 3], [5 3 7 1], [2^31 - 1, -2^31], 4, [2.5 -1.5]});
  if random_chance(0.8)
    [setup, l, d] = written_problem(classes);
  else
    [setup, l, d] = drawn_problem(classes);
  end
end

% Values and labels spelled out: a short line that needs nothing else.
function [setup, l, d] = written_problem(classes)
  l = random_int(0, 12);
  d = random_int(0, 6);
  if l > 0 && random_chance(0.9)
    l = max(l, 2);
  end
  y = classes(random_int(1, numel(classes), l))(:);
  X = (rand(l, d) < 0.5) .* (round(16 * rand(l, d) - 8) / 4);
  setup = sprintf('y = %s; X = %s;', literal_text(reshape(y, l, 1)), literal_text(sparse(X)));
end

% Larger problems from the host's generator under a stated seed.
function [setup, l, d] = drawn_problem(classes)
  l = random_int(20, 100);
  d = random_int(1, 30);
  seed = random_int(0, 99999);
  setup = sprintf(['rand(''state'', %d); X = sparse(round(8 * rand(%d, %d) - 4) .* (rand(%d, %d) < 0.3)); ' ...
                   'y = %s(floor(%d * rand(%d, 1)) + 1)(:);'], ...
                  seed, l, d, l, d, literal_text(classes), numel(classes), l);
end
