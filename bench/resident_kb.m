% RESIDENT_KB(key)  A size in KiB from /proc/self/status, such as 'VmRSS'
% (resident now) or 'VmHWM' (the peak since the last reset_peak).
function kb = resident_kb(key)
  text = fileread('/proc/self/status');
  kb = str2double(regexp(text, [key ':\s*(\d+)'], 'tokens', 'once'){1});
end
