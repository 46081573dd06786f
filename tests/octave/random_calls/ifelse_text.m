% text = ifelse_text(condition, yes, no): yes when condition holds, else no.
function text = ifelse_text(condition, yes, no)
  if condition
    text = yes;
  else
    text = no;
  end
end
