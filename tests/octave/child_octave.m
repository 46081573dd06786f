% run_child = child_octave(setup): a function that runs calls, a text of
% Octave code, after setup in a child octave-cli with this build's modules
% and the test helpers on its path, and returns [status, output]: the
% child's whole standard output, where the solvers' progress goes past the
% host's capture.
function run_child = child_octave(setup)
  octave = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
  paths = sprintf('addpath("%s", "%s");', fileparts(which('fitmex')), fileparts(mfilename('fullpath')));
  run_child = @(calls) system(sprintf('"%s" --norc --no-history --quiet --eval ''%s %s %s''', ...
                                      octave, paths, setup, calls));
end
