% MAKE  Builds the modules fitmex, scoremex, savemodel, loadmodel,
% readsparse and writesparse in this directory with the mex command of
% MATLAB (fitmex.mexa64, ...) or GNU Octave (fitmex.mex, ...).  Run it
% from any directory:  >> run('path/to/matlab/make')
% A module is NAME.cpp with its help text NAME.m beside it.  Each gets its
% own copy of the other sources here and of every source below library/
% and options/, and exports only mexFunction and mexVersion.  Every other
% NAME.m here (linearfit, linearpredict, linearmodel, with their helpers
% in private/) is a function in the host's language that needs no
% building: with this directory on the path, all of them are found.
function make()
  here = fileparts(mfilename('fullpath'));
  library = fullfile(here, '..', 'library');
  options = fullfile(here, '..', 'options');
  modules = module_names(here);
  entries = cellfun(@(module) fullfile(here, [module '.cpp']), modules, 'UniformOutput', false);
  listing = dir(fullfile(here, '*.cpp'));
  own = cellfun(@(name) fullfile(here, name), {listing.name}, 'UniformOutput', false);
  sources = [setdiff(own, entries), sources_below(library), sources_below(options)];
  exports = fullfile(here, 'mexfunction.map');
  if exist('OCTAVE_VERSION', 'builtin')
    flags = {['-I' library], ['-I' options], ['-Wl,--version-script=' exports]};
  else
    flags = {'-largeArrayDims', 'CXXFLAGS=$CXXFLAGS -std=c++17', ...
             ['LINKEXPORT=-Wl,--version-script,' exports], ['-I' library], ['-I' options], ...
             '-lut', '-outdir', here}; % libut: utIsInterruptPending, the user's Ctrl-C
  end
  for k = 1:numel(modules)
    if exist('OCTAVE_VERSION', 'builtin')
      mex(flags{:}, '-o', fullfile(here, modules{k}), entries{k}, sources{:});
    else
      mex(flags{:}, entries{k}, sources{:});
    end
  end
end

% The modules of folder: each NAME.m there beside which NAME.cpp lies.
function modules = module_names(folder)
  listing = dir(fullfile(folder, '*.m'));
  [~, names] = cellfun(@fileparts, {listing.name}, 'UniformOutput', false);
  modules = names(cellfun(@(name) exist(fullfile(folder, [name '.cpp']), 'file') == 2, names));
end

% The .cpp files in folder and in every folder below it.
function files = sources_below(folder)
  listing = dir(folder);
  files = {};
  for k = 1:numel(listing)
    path = fullfile(folder, listing(k).name);
    [~, ~, extension] = fileparts(listing(k).name);
    if listing(k).isdir && listing(k).name(1) ~= '.'
      files = [files, sources_below(path)];
    elseif ~listing(k).isdir && strcmp(extension, '.cpp')
      files{end + 1} = path;
    end
  end
end
