% The Fashion-MNIST demo on a small subset: every type's row is there with
% a plausible accuracy, and every figure it names exists, decodes, has
% the pixel size the demo gives it and is not blank.
addpath(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'examples'));
folder = tempname();
confirm_recursive_rmdir(false);
cleanup = onCleanup(@() rmdir(folder, 's'));
text = evalc(sprintf('fashion_mnist_demo(''train'', 1000, ''test'', 500, ''figures'', ''%s'')', folder));

rows_found = regexp(text, '\n-s (\d) [^\n]* 1000 images \(subset\) [^\n]* ([0-9.]+)%', 'tokens');
types = cellfun(@(row) str2double(row{1}), rows_found);
expect_equal(sort(types), 0:6, ['a row for every solver type:' "\n" text]);
accuracies = cellfun(@(row) str2double(row{2}), rows_found);
assert(all(accuracies > 60 & accuracies <= 100), 'accuracies on 500 test images:\n%s', text);

% height, width: as printed by the demo
pixel_sizes = struct('weights', [560, 1000], 'confusion', [760, 900], 'cross_validation', [560, 800]);
files = regexp(text, '\n  ([^\n]+\.png)', 'tokens');
files = [files{:}];
[folders, names] = cellfun(@fileparts, files, 'UniformOutput', false);
assert(all(ismember({'weights', 'confusion'}, names)) && all(strcmp(folders, folder)), ...
       'figures named:\n%s', text);
for k = 1:numel(files)
  picture = imread(files{k});
  expect_equal(size(picture), [pixel_sizes.(names{k}), 3], ['pixel size of ' files{k}]);
  assert(numel(unique(picture)) > 20, '%s is nearly blank', files{k});
end
% The weights show pixels for a class (red) and against it (blue).
weights = double(imread(fullfile(folder, 'weights.png')));
[red, blue] = deal(weights(:, :, 1), weights(:, :, 3));
assert(any(red(:) > 200 & blue(:) < 100) && any(blue(:) > 200 & red(:) < 100), ...
       'weights.png has both signs of weights');
