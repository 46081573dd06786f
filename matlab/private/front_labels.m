% [class_names, codes] = front_labels(who, y, count, layout): the classes
% of the labels y of count instances, sorted as unique sorts them and in
% y's own type, and the code of each instance's class (front_codes), in a
% column.  y is numeric, logical, a cellstr or a char matrix of one row
% per label; layout names where X holds its instances, for the messages.
% Raises linear:wrongType, linear:notFinite or linear:sizeMismatch.
function [class_names, codes] = front_labels(who, y, count, layout)
  if ischar(y)
    check_count(who, rows(y), count, layout, sprintf('y has %d rows', rows(y)), 'give one row of y per instance');
    [class_names, ~, index] = unique(y, 'rows');
  else
    if iscellstr(y)
      what = 'cellstr';
    elseif (isnumeric(y) || islogical(y)) && isreal(y)
      what = 'numeric';
      y = full(y);
      if isnumeric(y) && !all(isfinite(y(:)))
        error('linear:notFinite', '%s: y holds NaN or Inf; every label must be finite: remove those instances or give them a class', who);
      end
    else
      error('linear:wrongType', '%s: y must hold the labels as real numbers, logical values, a cellstr or the rows of a char matrix; got %s', ...
            who, front_describe(y));
    end
    if !isvector(y) && !isempty(y) || (count != 1 && rows(y) == 1 && columns(y) == count)
      check_count(who, -1, count, layout, sprintf('y has %s', rows_and_columns(y)), 'pass y(:)');
    end
    check_count(who, numel(y), count, layout, sprintf('y has %d labels', numel(y)), 'give one label per instance');
    [class_names, ~, index] = unique(y(:));
    if strcmp(what, 'cellstr')
      class_names = class_names(:);
    end
  end
  class_codes = front_codes(class_names);
  codes = class_codes(index(:));
end

function check_count(who, given, count, layout, what, fix)
  if given != count
    error('linear:sizeMismatch', '%s: %s; X has %d instances (%s): %s', who, what, count, layout, fix);
  end
end

function text = rows_and_columns(y)
  text = sprintf('%s and %s', plural(rows(y), 'row'), plural(columns(y), 'column'));
end

function text = plural(n, word)
  text = sprintf('%d %s', n, word);
  if n != 1
    text = [text 's'];
  end
end
