% RESET_PEAK  Resets the process's peak resident size to its current size.
function reset_peak()
  fid = fopen('/proc/self/clear_refs', 'w');
  fprintf(fid, '5');
  fclose(fid);
end
