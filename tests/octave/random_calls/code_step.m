% step = code_step(code, may_fail): a step of plain Octave code.  It may
% raise an error only when may_fail is true, as code that spoils an output
% of an earlier step may: the case then ends there, quietly.
function step = code_step(code, may_fail = false)
  step = struct('code', code, 'may_fail', may_fail, 'module', '', 'args', {{}}, 'outputs', {{}});
end
