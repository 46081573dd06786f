% expect_failed_write(code, what): runs code, Octave text that writes the
% file named by the variable target, in an octave-cli of its own under each
% way a write fails: a file-size limit (SIGXFSZ ignored), a full device
% (the target /dev/full, written directly) and a folder that may not be
% written (run as root, without the capabilities by which root overrides
% the bits).  Each
% must print "Error: cannot write WHAT TARGET: REASON" and leave the old
% file byte for byte and nothing beside it.
function expect_failed_write(code, what)
  modules = fileparts(which('savemodel'));
  [~, uid] = system('id -u');
  bound_by_bits = '';
  if str2double(uid) == 0
    bound_by_bits = 'setpriv --bounding-set -dac_override,-dac_read_search';
  end
  cases = {
    'a file-size limit', 'trap "" XFSZ; ulimit -f 8;', false, 'File too large'
    'a full device', '', true, 'No space left on device'
    'a read-only folder', bound_by_bits, false, 'Permission denied'
  };
  for i = 1:rows(cases)
    [limit, prefix, full_device, reason] = cases{i, :};
    folder = tempname();
    mkdir(folder);
    unwind_protect
      old = fullfile(folder, 'old');
      fid = fopen(old, 'w');
      fputs(fid, "the old text\n");
      fclose(fid);
      chmod = sprintf('chmod 666 %s; chmod 755 %s', old, folder);
      if i == 3
        chmod = sprintf('chmod 666 %s; chmod 555 %s', old, folder);
      end
      system(chmod);
      target = old;
      if full_device
        target = '/dev/full';
      end
      [~, printed] = system(sprintf('%s octave-cli --norc --no-history --quiet --path %s --eval "target = ''%s''; %s"', prefix, modules, target, code));
      expect_equal(printed, sprintf("Error: cannot write %s%s: %s\n", what, target, reason), [limit ': the message']);
      expect_equal(fileread(old), "the old text\n", [limit ': the old file']);
      names = {dir(folder).name};
      expect_equal(sort(names), {'.', '..', 'old'}, [limit ': the files in the folder']);
      assert(isempty(glob('/dev/.full.*')), '%s: a temporary in /dev', limit);
    unwind_protect_cleanup
      system(sprintf('chmod 700 %s', folder));
      remove_folder(folder);
    end_unwind_protect
  end
end
