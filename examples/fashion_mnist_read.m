% [X, y, n_file] = fashion_mnist_read(data_dir, prefix): the images of one
% IDX pair of Debian's dataset-fashion-mnist ("train" or "t10k") as a sparse
% double matrix (one image per row, pixels in [0, 1]), their labels, and
% the number of images in the files.
% fashion_mnist_read(data_dir, prefix, n) reads the first n images only.
function [X, y, n_file] = fashion_mnist_read(data_dir, prefix, n)
  if nargin < 3
    n = inf;
  end
  [pixels, n_file] = read_idx(fullfile(data_dir, [prefix '-images-idx3-ubyte.gz']), n);
  X = sparse(double(pixels) / 255);
  y = double(read_idx(fullfile(data_dir, [prefix '-labels-idx1-ubyte.gz']), n));
end

% The first n items of a gzipped IDX file of unsigned bytes, one item per
% row, and the number of items in the file.
function [data, n_file] = read_idx(gz_file, n)
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() confirm_recursive_rmdir(false, 'local') || rmdir(tmp, 's'));
  unpacked = gunzip(gz_file, tmp);
  fid = fopen(unpacked{1}, 'r', 'ieee-be');
  magic = fread(fid, 1, 'int32');
  dims = fread(fid, mod(magic, 256), 'int32')';
  n_file = dims(1);
  n = min(n, n_file);
  item = prod(dims(2:end));
  data = fread(fid, n * item, 'uint8=>uint8');
  fclose(fid);
  data = reshape(data, [item, n])';
end
