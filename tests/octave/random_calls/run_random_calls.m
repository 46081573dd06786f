% run_random_calls(seed, first, last, log_file, report_file, max_failures):
% makes calls first to last of the random sequence seed.  Before each
% call its one-line reproduction goes to log_file, flushed, so that a
% watchdog outside can tell which call hung or crashed the process; each
% call that raised an error or answered wrongly goes to report_file.  The
% line "end" closes the log when the calls are over or max_failures of
% them have failed.
function run_random_calls(seed, first, last, log_file, report_file, max_failures)
  log_id = fopen(log_file, 'a');
  report_id = fopen(report_file, 'a');
  failures = 0;
  for number = first:last
    steps = random_case(seed, number);
    line = case_line(steps);
    fprintf(log_id, '%d\t%s\n', number, line);
    fflush(log_id);
    message = run_case(steps);
    if !isempty(message)
      failures++;
      fprintf(report_id, 'seed %d, call %d: %s\n    %s\n', seed, number, message, line);
      fflush(report_id);
      if failures >= max_failures
        break;
      end
    end
  end
  fprintf(log_id, 'end\n');
  fclose(log_id);
  fclose(report_id);
end

% The steps of a case as one line of Octave code.
function line = case_line(steps)
  line = join_text(cellfun(@step_text, steps, 'UniformOutput', false), ' ');
end

function text = step_text(step)
  if isempty(step.module)
    text = step.code;
    return;
  end
  call = sprintf('%s(%s);', step.module, join_text(step.args, ', '));
  switch numel(step.outputs)
    case 0
      text = call;
    case 1
      text = sprintf('%s = %s', step.outputs{1}, call);
    otherwise
      text = sprintf('[%s] = %s', join_text(step.outputs, ', '), call);
  end
end
