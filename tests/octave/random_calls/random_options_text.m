% text = random_options_text(module, kind): Octave source of an option
% string for module ('fitmex' or 'scoremex'); kind 'valid' gives options
% that are all meaningful, 'training' the same without cross-validation,
% 'hostile' random tokens, odd numbers, missing values, tabs and very long
% strings.
function text = random_options_text(module, kind)
  if !strcmp(kind, 'hostile')
    if strcmp(module, 'fitmex')
      text = literal_text(valid_fit_options(strcmp(kind, 'valid')));
    else
      text = literal_text(random_pick({'', '-b 0', '-b 1', '-b 1 -b 0', ' -b  1 '}));
    end
  elseif random_chance(0.15)
    text = long_options();
  else
    text = literal_text(token_options(module));
  end
end

% Costs, folds and sizes stay where every solver type finishes in a
% fraction of a second, far from the hang limit.
function options = valid_fit_options(cross_validation)
  tokens = {};
  if random_chance(0.9)
    tokens{end + 1} = sprintf('-s %d', random_int(0, 6));
  end
  tokens = maybe(tokens, 0.4, '-c %s', {'0.01', '0.5', '1', '4'});
  tokens = maybe(tokens, 0.3, '-e %s', {'0.001', '0.01', '0.1', '0.5'});
  tokens = maybe(tokens, 0.4, '-B %s', {'-1', '0', '0.5', '1', '10'});
  tokens = maybe(tokens, 0.2, '-w%s', {'1 2', '2 0.5', '-1 10', '3 2', '7 4'});
  tokens = maybe(tokens, 0.2 * cross_validation, '-v %s', {'2', '3', '5'});
  tokens = maybe(tokens, 0.1 * cross_validation, '%s', {'-C'});
  tokens = maybe(tokens, 0.7, '%s', {'-q'});
  options = join_text(tokens(random_order(numel(tokens))), ' ');
end

function tokens = maybe(tokens, p, format, values)
  if random_chance(p)
    tokens{end + 1} = sprintf(format, random_pick(values));
  end
end
% Up to eight tokens: option names, values, options with extreme values
% and garbage, joined by spaces and tabs.
function options = token_options(module)
  names = {'-s', '-c', '-e', '-B', '-w1', '-w2', '-w-1', '-w0', '-w2147483647', '-w99999999999', ...
           '-w', '-wx', '-v', '-q', '-b', '-x', '-', '--', '-S', '-C', '-qq', '-s0', 'col'};
  if strcmp(module, 'scoremex')
    names = [names, repmat({'-b'}, 1, 10)];
  end
  values = {'0', '1', '2', '3', '4', '5', '6', '7', '-1', '9', '1e308', '-1e308', 'inf', '-inf', ...
            'nan', 'NaN', '-nan', '1e-300', '4.9e-324', '0.5', '2147483647', '2147483648', ...
            '-2147483648', '4294967298', '99999999999999999999', '1x', 'abc', '0x10', '1e', '+', ...
            '1e400', '.5', '-0'};
  extremes = {'-v 2147483647', '-v 2147483648', '-v 4294967298', '-v 100000000', '-c nan', '-c inf', ...
              '-c 1e308', '-c 1e-308', '-e nan', '-e 1e-308', '-w1 nan', '-w1 inf', '-w1 -1', '-w2 1e308', ...
              '-B nan', '-B inf', '-B 1e308', '-s 0 -c nan', '-s 2 -c 1e308', '-b 2147483648'};
  separators = {' ', ' ', ' ', '  ', char(9), [' ' char(9) ' ']};
  options = random_pick({'', ' '});
  for k = 1:random_int(0, 8)
    r = rand();
    if r < 0.45
      token = random_pick(names);
    elseif r < 0.55
      token = random_pick(extremes);
    elseif r < 0.95
      token = random_pick(values);
    else
      token = char(random_int(1, 126, random_int(1, 4))');
    end
    options = [options token random_pick(separators)];
  end
  if random_chance(0.5)
    options = strtrim(options);
  end
end

% Very long strings, written as the expressions that build them.
function text = long_options()
  n = random_int(100, 3000);
  text = random_pick({
    sprintf('[repmat(''-c 1 '', 1, %d) ''-s %d -q'']', n, random_int(0, 6))
    sprintf('[''-q -c '' repmat(''9'', 1, %d)]', n)
    sprintf('[''-q -s 1 -e 0.'' repmat(''0'', 1, %d) ''1'']', n)
    sprintf('repmat('' '', 1, %d)', n)
    sprintf('[''-q -w'' repmat(''1'', 1, %d) '' 2'']', n)
    sprintf('repmat(''-q '', 1, %d)', n)
    sprintf('[''-b '' repmat(''1'', 1, %d)]', n)
    sprintf('[''-q -v '' repmat(''7'', 1, %d)]', n)
    sprintf('repmat(''x'', 1, %d)', n)});
end
