% MAKE  Builds fitmex, scoremex, savemodel, loadmodel, readsparse and
% writesparse in this directory with the mex command of MATLAB
% (fitmex.mexa64, ...) or GNU Octave (fitmex.mex, ...).  Run it from any
% directory:  >> run('path/to/matlab/make')
% Each module gets its own copy of the library and exports only
% mexFunction and mexVersion.
function make()
  here = fileparts(mfilename('fullpath'));
  library = fullfile(here, '..', 'library');
  options = fullfile(here, '..', 'options');
  modules = {'fitmex', 'scoremex', 'savemodel', 'loadmodel', 'readsparse', 'writesparse'};
  % Every module compiles all the sources of these folders but the
  % modules' own entries.
  folders = [{here, library}, cellfun(@(f) fullfile(library, f), {'engine', 'files', 'solvers', 'training'}, 'UniformOutput', false), {options}];
  sources = {};
  for folder = folders
    listing = dir(fullfile(folder{1}, '*.cpp'));
    names = setdiff({listing.name}, strcat(modules, '.cpp'));
    sources = [sources, cellfun(@(name) fullfile(folder{1}, name), names, 'UniformOutput', false)];
  end
  exports = fullfile(here, 'mexfunction.map');
  if exist('OCTAVE_VERSION', 'builtin')
    flags = {['-I' library], ['-I' options], ['-Wl,--version-script=' exports]};
  else
    flags = {'-largeArrayDims', 'CXXFLAGS=$CXXFLAGS -std=c++17', ...
             ['LINKEXPORT=-Wl,--version-script,' exports], ['-I' library], ['-I' options], ...
             '-outdir', here};
  end
  for module = modules
    entry = fullfile(here, [module{1} '.cpp']);
    if exist('OCTAVE_VERSION', 'builtin')
      mex(flags{:}, '-o', fullfile(here, module{1}), entry, sources{:});
    else
      mex(flags{:}, entry, sources{:});
    end
  end
end
