% text = random_labels_text(l): Octave source of a label argument made
% from the l labels in y: odd shapes, classes and values.
function text = random_labels_text(l)
  if random_chance(0.2)
    text = random_any_text();
    return;
  end
  text = random_pick({
    'y''', 'y(1:end-1)', '[y; 1]', sprintf('zeros(%d, 0)', l), sprintf('zeros(%d, 2)', l), 'zeros(0, 1)', ...
    '[y y]', 'cat(3, y, y)', 'int32(y)', 'single(y)', 'logical(y)', 'sparse(y)', 'complex(y, 1)', ...
    'y + 0.5', '-y', 'y * 2^31', 'y - 2^31', 'y * 1e308', '[NaN; y(2:end)]', '[Inf; y(2:end)]', ...
    '[-Inf; y(2:end)]', '[2^31; y(2:end)]', '[-2^31 - 1; y(2:end)]', '[2^31 - 0.5; y(2:end)]', ...
    '[1e308; y(2:end)]', '[-0.5; y(2:end)]', 'NaN(size(y))', 'ones(size(y))', 'num2cell(y)'});
end
