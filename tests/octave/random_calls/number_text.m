% text = number_text(x): Octave source for the real double x that reads
% back as exactly x: the shortest of %g, %.15g and %.17g that does.
function text = number_text(x)
  if isnan(x)
    text = 'NaN';
  elseif isinf(x)
    text = ifelse_text(x > 0, 'Inf', '-Inf');
  else
    for format = {'%g', '%.15g', '%.17g'}
      text = sprintf(format{1}, x);
      if str2double(text) == x
        return;
      end
    end
  end
end
