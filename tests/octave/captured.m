% [text, outputs] = captured(fn, nout): calls fn with nout outputs and
% returns what it printed through the host (mexPrintf) and the outputs.
function [text, outputs] = captured(fn, nout)
  outputs = cell(1, nout);
  text = evalc('[outputs{:}] = fn();');
end
