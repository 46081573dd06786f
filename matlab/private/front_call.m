% outputs = front_call(who, module, arguments, nout, verbose): calls the
% module with the arguments for nout outputs, with what it prints through
% the host captured, and returns the outputs in a cell array; with verbose
% the captured text is printed once the call returns.  (The solvers'
% progress goes to the process's standard output, past the capture.)  The modules print why
% they refuse a call and answer with empty matrices: that message is
% raised as an error (linear:notFinite, linear:tooLarge,
% linear:outOfMemory, else linear:refused).
function outputs = front_call(who, module, arguments, nout, verbose)
  outputs = cell(1, nout);
  text = evalc('[outputs{:}] = module(arguments{:});');
  if !(isempty(outputs{1}) && isa(outputs{1}, 'double'))
    if verbose
      printf('%s', text);
    end
    return;
  end
  message = regexp(text, '(?:^|\n)Error: ([^\n]*)', 'tokens', 'once');
  if isempty(message)
    message = {strtrim(text)};
  end
  message = message{1};
  if !isempty(strfind(message, 'NaN or Inf'))
    error('linear:notFinite', '%s: X holds NaN or Inf, and every value must be finite: replace them, for example X(isnan(X)) = 0', who);
  elseif !isempty(strfind(message, '32-bit indices'))
    error('linear:tooLarge', '%s: X has more instances or features than 32-bit indices can number (at most %d): split the data', ...
          who, intmax('int32'));
  elseif strcmp(message, 'out of memory')
    error('linear:outOfMemory', '%s: out of memory: free memory, or train on fewer instances or features', who);
  end
  error('linear:refused', '%s: %s refused the call: %s', who, func2str(module), message);
end
