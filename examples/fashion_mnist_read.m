% [X, y] = fashion_mnist_read(data_dir, prefix): the images of one IDX pair
% of Debian's dataset-fashion-mnist ("train" or "t10k") as a sparse double
% matrix (one image per row, pixels in [0, 1]) and their labels.
function [X, y] = fashion_mnist_read(data_dir, prefix)
  pixels = read_idx(fullfile(data_dir, [prefix '-images-idx3-ubyte.gz']));
  X = sparse(double(pixels) / 255);
  y = double(read_idx(fullfile(data_dir, [prefix '-labels-idx1-ubyte.gz'])));
end

% The contents of a gzipped IDX file of unsigned bytes, one item per row.
function data = read_idx(gz_file)
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() confirm_recursive_rmdir(false, 'local') || rmdir(tmp, 's'));
  unpacked = gunzip(gz_file, tmp);
  fid = fopen(unpacked{1}, 'r', 'ieee-be');
  magic = fread(fid, 1, 'int32');
  dims = fread(fid, mod(magic, 256), 'int32')';
  data = fread(fid, Inf, 'uint8=>uint8');
  fclose(fid);
  data = reshape(data, [prod(dims(2:end)), dims(1)])';
end
