% options = front_options(who, arguments, table): the Name, Value pairs of
% arguments read against table, one row {Name, kind, default} per option,
% where kind is 'flag' (true or false), 'positive' (a finite number > 0),
% 'count N E' (a whole number >= N, E for example), or 'as given' (checked
% by the caller).
% Names match whatever their case; a later pair replaces an earlier one.
% options has a field per Name holding its value, and options.given a
% field per Name, true when the option was given.  Raises the errors
% linear:missingValue, linear:unknownOption, linear:wrongType,
% linear:notFinite and linear:outOfRange, each naming the option.
function options = front_options(who, arguments, table)
  names = table(:, 1)';
  for k = 1:rows(table)
    options.(names{k}) = table{k, 3};
    options.given.(names{k}) = false;
  end
  if mod(numel(arguments), 2) != 0
    last = arguments{end};
    if ischar(last) && any(strcmpi(last, names))
      error('linear:missingValue', '%s: option ''%s'' has no value: give it one, as in %s(..., ''%s'', VALUE)', ...
            who, last, who, last);
    end
    error('linear:missingValue', '%s: the options come in Name, Value pairs, but %d arguments follow the data: the last, %s, has no value', ...
          who, numel(arguments), front_describe(last));
  end
  for i = 1:2:numel(arguments)
    name = arguments{i};
    if !(ischar(name) && rows(name) == 1)
      error('linear:wrongType', '%s: argument %d after the data must be an option name (%s); got %s', ...
            who, i, strjoin(names, ', '), front_describe(name));
    end
    k = find(strcmpi(name, names));
    if isempty(k)
      error('linear:unknownOption', '%s: unknown option ''%s'': the options are %s', ...
            who, name, strjoin(names, ', '));
    end
    options.(names{k}) = checked(who, names{k}, table{k, 2}, arguments{i + 1});
    options.given.(names{k}) = true;
  end
end

function value = checked(who, name, kind, value)
  if strcmp(kind, 'as given')
    return;
  end
  if strcmp(kind, 'flag')
    if !(islogical(value) || (isnumeric(value) && isreal(value))) || !isscalar(value) ...
       || !(value == 0 || value == 1)
      error('linear:wrongType', '%s: ''%s'' takes true or false; got %s: pass ''%s'', true', ...
            who, name, front_describe(value), name);
    end
    value = logical(value);
    return;
  end
  words = strsplit(kind);
  example = words{end};
  if strcmp(kind, 'positive')
    example = '1';
  end
  if !isnumeric(value) || !isreal(value) || !isscalar(value)
    error('linear:wrongType', '%s: ''%s'' takes one real number; got %s: pass for example ''%s'', %s', ...
          who, name, front_describe(value), name, example);
  end
  value = full(double(value));
  if !isfinite(value)
    error('linear:notFinite', '%s: ''%s'' must be finite; got %s: pass for example ''%s'', %s', ...
          who, name, front_describe(value), name, example);
  end
  if strcmp(kind, 'positive')
    if value <= 0
      error('linear:outOfRange', '%s: ''%s'' must be greater than 0; got %s: pass for example ''%s'', 1', ...
            who, name, front_describe(value), name);
    end
    return;
  end
  least = str2double(words{2});
  if value != round(value) || value < least || value > intmax('int32')
    error('linear:outOfRange', '%s: ''%s'' takes a whole number from %d to %d; got %s: pass for example ''%s'', %s', ...
          who, name, least, intmax('int32'), front_describe(value), name, example);
  end
end
