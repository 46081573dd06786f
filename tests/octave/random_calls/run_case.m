% message = run_case(h_steps): runs the steps of a random case in a fresh
% workspace of their own; the message says what went wrong, empty when
% nothing did.  The modules' printed text is captured, and each call's
% answer is checked.  Local names start with h_ to stay clear of the
% variables of the steps.
function h_message = run_case(h_steps)
  h_message = '';
  for h_k = 1:numel(h_steps)
    h_step = h_steps{h_k};
    if isempty(h_step.module)
      try
        eval(h_step.code);
      catch h_error
        if !h_step.may_fail
          h_message = ['the harness failed to run its own code: ' h_error.message];
        end
        return;
      end
      continue;
    end
    h_args = cell(1, numel(h_step.args));
    for h_j = 1:numel(h_args)
      try
        h_args{h_j} = eval(h_step.args{h_j});
      catch h_error
        h_message = sprintf('the harness failed to make argument %d: %s', h_j, h_error.message);
        return;
      end
    end
    [h_answer, h_text, h_message] = call_module(h_step.module, h_args, numel(h_step.outputs));
    if isempty(h_message)
      try
        h_message = check_answer(h_step.module, h_args, h_answer, h_text);
      catch h_error
        h_message = ['the harness failed to check the answer: ' h_error.message];
      end
    end
    if !isempty(h_message)
      return;
    end
    for h_j = 1:numel(h_step.outputs)
      eval(sprintf('%s = h_answer{%d};', h_step.outputs{h_j}, h_j));
    end
  end
end

% Calls module for nout outputs; what it printed is in text, and an
% error it raised in message.
function [answer, text, message] = call_module(module, args, nout)
  answer = cell(1, nout);
  text = '';
  message = '';
  try
    if nout == 0
      text = evalc('feval(module, args{:});');
    else
      text = evalc('[answer{:}] = feval(module, args{:});');
    end
  catch error
    message = sprintf('%s raised an error: %s', module, error.message);
  end
end

function message = check_answer(module, args, answer, text)
  if strcmp(module, 'fitmex')
    message = check_fitmex_answer(args, answer, text);
  else
    message = check_scoremex_answer(args, answer, text);
  end
end
