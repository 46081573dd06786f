% expect_prints(printed, code, what): the text that code printed is what
% its comments "% prints TEXT" (or "# prints TEXT") state, line for line.
% A stated line that begins with "... " may come after other printed
% lines; any other must be the next printed line, and nothing may be
% printed after the last stated line.
function expect_prints(printed, code, what)
  stated = regexp(code, '[%#] prints ([^\n]*)', 'tokens');
  assert(!isempty(stated), '%s states nothing that it prints', what);
  lines = strsplit(strtrim(printed), "\n");
  at = 0;
  for i = 1:numel(stated)
    line = stated{i}{1};
    skips = strncmp(line, '... ', 4);
    if skips
      line = line(5:end);
    end
    found = find(strcmp(lines(at + 1:end), line), 1);
    assert(!isempty(found) && (skips || found == 1),
           '%s: "%s" is not printed after line %d of:\n%s', what, line, at, printed);
    at = at + found;
  end
  assert(at == numel(lines), '%s printed more than it states:\n%s', what, printed);
end
