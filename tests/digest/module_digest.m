% module_digest(calls): prints a digest of what the extension modules
% answer and print through the host over the first `calls` random calls of
% the harness's sequence 1 (hostile and well-formed fitmex and scoremex
% calls), and over a table of calls of the file modules.  The solvers'
% progress goes to the process's standard output, past the host's
% capture, so the whole output is the digest:
%
% octave-cli --norc --quiet --path build/release/matlab --path tests/octave \
%   --path tests/octave/random_calls --path tests/digest \
%   --eval 'module_digest(3000)' 2>&1 | md5sum
%
% Two builds whose output is the same answer the same, bit for bit and
% message for message.
function module_digest(calls)
  state = uint8([]);
  for number = 1:calls
    state = [state step_bytes(random_case(1, number))];
    if mod(number, 50) == 0
      state = uint8(hash('md5', char(state)));
    end
  end
  state = [state file_module_bytes()];
  printf('%s\n', hash('md5', char(state)));
end

% Runs the steps of one case and returns the bytes of every answer and
% printed text; local names start with h_ to stay clear of the steps'.
function h_bytes = step_bytes(h_steps)
  h_bytes = uint8([]);
  for h_k = 1:numel(h_steps)
    h_step = h_steps{h_k};
    if isempty(h_step.module)
      try
        h_bytes = [h_bytes uint8(evalc(h_step.code))];
      catch
        return;
      end
      continue;
    end
    h_args = cellfun(@eval, h_step.args, 'UniformOutput', false);
    h_answer = cell(1, numel(h_step.outputs));
    if isempty(h_answer)
      h_text = evalc('feval(h_step.module, h_args{:});');
    else
      h_text = evalc('[h_answer{:}] = feval(h_step.module, h_args{:});');
    end
    h_bytes = [h_bytes uint8(h_text) value_bytes(h_answer)];
    for h_j = 1:numel(h_step.outputs)
      eval(sprintf('%s = h_answer{%d};', h_step.outputs{h_j}, h_j));
    end
  end
end

% The bytes of a value: its class, size and content, fields by name.
function b = value_bytes(v)
  b = [uint8(class(v)) typecast(double(size(v)), 'uint8')];
  if iscell(v)
    for k = 1:numel(v)
      b = [b value_bytes(v{k})];
    end
  elseif isstruct(v)
    names = fieldnames(v);
    for k = 1:numel(names)
      b = [b uint8(names{k}) value_bytes({v.(names{k})})];
    end
  elseif issparse(v)
    [i, j, s] = find(v);
    b = [b typecast(double([i; j; s]'), 'uint8')];
  elseif ischar(v)
    b = [b uint8(v(:)')];
  elseif isnumeric(v) || islogical(v)
    b = [b typecast(double(v(:)'), 'uint8')];
  end
end

% Calls of readsparse, writesparse, savemodel and loadmodel, good and bad.
function b = file_module_bytes()
  folder = tempname();
  mkdir(folder);
  [y, X] = random_problem(40, 6, [1 2 3], 2);
  m = fitmex(y, X, '-s 0 -q');
  good = fullfile(folder, 'good.txt');
  bad = fullfile(folder, 'bad.txt');
  model_file = fullfile(folder, 'm.model');
  fid = fopen(bad, 'w');
  fprintf(fid, '1 1:2 3:x\n');
  fclose(fid);
  calls = {
    {@writesparse, {good, y, X}, 0}
    {@readsparse, {good}, 2}
    {@readsparse, {good, 'col'}, 2}
    {@readsparse, {good, 3}, 2}
    {@readsparse, {bad}, 2}
    {@readsparse, {fullfile(folder, 'none.txt')}, 2}
    {@readsparse, {}, 2}
    {@writesparse, {good, y(1:3), X}, 0}
    {@writesparse, {fullfile(folder, 'no', 'where.txt'), y, X}, 0}
    {@savemodel, {model_file, m}, 0}
    {@loadmodel, {model_file}, 1}
    {@savemodel, {model_file, struct('a', 1)}, 0}
    {@loadmodel, {bad}, 1}
    {@loadmodel, {}, 1}
  };
  b = uint8([]);
  for k = 1:numel(calls)
    [fn, args, nout] = calls{k}{:};
    answer = cell(1, nout);
    if nout == 0
      text = evalc('fn(args{:});');
    else
      text = evalc('[answer{:}] = fn(args{:});');
    end
    text = strrep(text, folder, 'FOLDER');
    b = [b uint8(text) value_bytes(answer)];
  end
  b = [b uint8(fileread(good)) uint8(fileread(model_file))];
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end
