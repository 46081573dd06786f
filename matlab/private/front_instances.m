% [X, count] = front_instances(who, X, by_columns): the instance matrix as
% the modules take it, sparse and double, and its number of instances
% (its columns when by_columns, else its rows).  A sparse double matrix is
% taken as it is; any other is converted once: a full one costs one pass
% over all its elements and memory for its non-zeros, a sparse logical
% one a copy of its non-zeros.  Raises linear:wrongType for any other
% kind of matrix.
function [X, count] = front_instances(who, X, by_columns)
  layout = 'one instance per row';
  if by_columns
    layout = 'one instance per column';
  end
  if !(isnumeric(X) || islogical(X)) || ndims(X) != 2 || !(isa(X, 'double') || isa(X, 'single') || islogical(X))
    error('linear:wrongType', '%s: X must be a real matrix of double, single or logical values, %s; got %s: pass double(X)', ...
          who, layout, front_describe(X));
  end
  if !isreal(X)
    error('linear:wrongType', '%s: X must be real; got %s: pass real(X) or abs(X)', who, front_describe(X));
  end
  if !issparse(X)
    % Only the non-zeros are converted, never the whole matrix.
    [i, j, v] = find(X);
    X = sparse(i, j, double(v), rows(X), columns(X));
  elseif !isa(X, 'double')
    X = double(X);
  end
  count = size(X, 1 + by_columns);
end
