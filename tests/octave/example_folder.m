% [folder, cleanup] = example_folder(): a scratch folder that holds a copy
% of the repository's examples/data, where the examples of the README and
% of the help texts run as they are written; the folder goes when cleanup
% is cleared.
function [folder, cleanup] = example_folder()
  top = fullfile(fileparts(mfilename('fullpath')), '..', '..');
  folder = tempname();
  mkdir(fullfile(folder, 'examples'));
  copyfile(fullfile(top, 'examples', 'data'), fullfile(folder, 'examples', 'data'));
  cleanup = onCleanup(@() remove_folder(folder));
end
