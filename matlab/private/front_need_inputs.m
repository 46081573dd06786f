% front_need_inputs(who, given, least, call): raises linear:missingInput
% when fewer than least arguments were given, showing call.
function front_need_inputs(who, given, least, call)
  if given < least
    error('linear:missingInput', '%s: give %s', who, call);
  end
end
