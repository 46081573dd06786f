% yes = is_plain_double(value, dims): whether value is a real, full double
% array of size dims.
function yes = is_plain_double(value, dims)
  yes = isa(value, 'double') && isreal(value) && !issparse(value) && isequal(size(value), dims);
end
