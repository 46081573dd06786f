% step = call_step(module, args, outputs): a step that calls module
% ('fitmex' or 'scoremex') with the arguments whose sources are in the
% cell array args, and keeps its outputs in the variables named in the
% cell array outputs (none: a call for no output).
function step = call_step(module, args, outputs)
  step = struct('code', '', 'may_fail', false, 'module', module, 'args', {args}, 'outputs', {outputs});
end
