% readsparse and writesparse: round trips bit for bit in both layouts,
% the feature count, the same answers on threads, bad files with their
% messages and line numbers, and bad calls of both.
folder = tempname();
mkdir(folder);
unwind_protect
  file = fullfile(folder, 'data.txt');
  bits = @(X) typecast(nonzeros(X), 'uint64');

  % Round trips: what writesparse writes, readsparse reads back as the same
  % labels and matrix, to the bit, in rows and in columns; both layouts
  % write the same file.
  tiny = eps(0);
  rand('seed', 3);
  randn('seed', 3);
  random_values = sprandn(40, 25, 0.3) .* 10 .^ round(600 * (sprand(40, 25, 1) - 0.5));
  cases = {
    % name, labels, instances (one per row)
    'no instances', zeros(0, 1), sparse(0, 0)
    'no instances, some features', zeros(0, 1), sparse(0, 5)
    'all-zero rows', [1; -1; 2], sparse(3, 4)
    'one row', 7, sparse([0 0.5 0 -2 1e-300])
    'one column', [1; 2; 3; 4], sparse([1; 0; -3.25; 1/3])
    'largest and smallest', [intmax('int32'); intmin('int32')], ...
      sparse([realmax -realmax 0; realmin -realmin 1])
    'subnormals', [0; 5], sparse([tiny -tiny realmin / 3; 0 2^-1070 -(realmin - tiny)])
    'negative zeros', [-0; 1], sparse([-0 1 -0; 2 -0 3])
    'random values and exponents', double(randi([-5 5], 40, 1)), ...
      random_values
  };
  for i = 1:rows(cases)
    [name, y, X] = cases{i, :};
    y = double(y);
    writesparse(file, y, X);
    rows_text = fileread(file);
    [y_read, X_read] = readsparse(file, columns(X));
    assert(isequal(y_read, y) && isequal(X_read, X), '%s: by row', name);
    assert(isequal(bits(X_read), bits(X)), '%s: bits by row', name);

    writesparse(file, y, X.', 'col');
    expect_equal(fileread(file), rows_text, [name ': the file of instances by column']);
    [y_read, X_read] = readsparse(file, columns(X), 'col');
    assert(isequal(y_read, y) && isequal(X_read, X.'), '%s: by column', name);
    assert(isequal(bits(X_read), bits(X.')), '%s: bits by column', name);
  end

  % Without a feature count, the matrix is as wide as the largest index;
  % with one, as wide as the count, up to which indices may go.
  fid = fopen(file, 'w');
  fprintf(fid, "1 2:0.5 5:0 # index 5 counts, its zero is left out\r\n\n-1 3:2\n4");
  fclose(fid);
  [y, X] = readsparse(file);
  assert(isequal(y, [1; -1; 4]) && isequal(X, sparse([1 2], [2 3], [0.5 2], 3, 5)), 'widest index');
  expect_equal(nnz(X), 2, 'zeros left out');
  [y, X] = readsparse(file, 7);
  assert(isequal(y, [1; -1; 4]) && isequal(X, sparse([1 2], [2 3], [0.5 2], 3, 7)), 'count');
  [y, X] = readsparse(file, 5, 'col');
  assert(isequal(y, [1; -1; 4]) && isequal(X, sparse([2 3], [1 2], [0.5 2], 5, 3)), 'count, col');
  [y, X] = readsparse(file, 'col');
  assert(isequal(X, sparse([2 3], [1 2], [0.5 2], 5, 3)), 'col');
  expect_equal(readsparse(file), [1; -1; 4], 'labels alone');

  % On threads: the same file written in both layouts, the same labels and
  % matrices read in both, and the same message for a bad line.  The file
  % is read in ranges of at least a megabyte, so it takes a few.
  rand('seed', 5);
  X = sprand(30000, 500, 0.02);
  y = double(randi([-3 3], rows(X), 1));
  writesparse(file, y, X);
  one_thread = fileread(file);
  for threads = [1 3 8]
    option = sprintf('-n %d', threads);
    writesparse(file, y, X, option);
    assert(strcmp(fileread(file), one_thread), 'written by row on %d threads', threads);
    writesparse(file, y, X.', 'col', option);
    assert(strcmp(fileread(file), one_thread), 'written by column on %d threads', threads);
    [y_read, X_read] = readsparse(file, option);
    assert(isequal(y_read, y) && isequal(X_read, X), 'by row on %d threads', threads);
    [y_read, X_read] = readsparse(file, columns(X), 'col', option);
    assert(isequal(y_read, y) && isequal(X_read, X.'), 'by column on %d threads', threads);
  end
  fid = fopen(file, 'a');
  fprintf(fid, "1 1:1\n2 1:x\n");
  fclose(fid);
  line = sprintf(':%d: value "x" does not parse\n', rows(X) + 2);
  expect_failure(@readsparse, {
    {file, '-n 4'}, ["Error: " file line]
    {file, 'col', '-n 4'}, ["Error: " file line]
  }, 2);

  % Bad files: one message with the file, the line and what was wrong, and
  % empty answers.
  bad_files = {
    % text, feature count (-1: none), message after the file name
    "1 1:1\n2 3\n", -1, ":2: missing colon in \"3\""
    "1 1:1\n\n# comment\r\n2 x:1\n", -1, ":4: index \"x\" is not a positive integer"
    "1 0:1\n", -1, ":1: index \"0\" is not a positive integer"
    "1 3:1 2:1\n", -1, ":1: indices not ascending: 2 after 3"
    "1 1:1\n1 2:0,5\n", -1, ":2: value \"0,5\" does not parse"
    "1 2:inf", -1, ":1: value \"inf\" is not a finite number"
    "1.5 1:1\n", -1, ":1: label \"1.5\" is not an integer"
    "1 1:1\n2 1:1 4:2\n", 3, ":2: index 4 is above the number of features given, 3"
  };
  for i = 1:rows(bad_files)
    fid = fopen(file, 'w');
    fprintf(fid, '%s', bad_files{i, 1});
    fclose(fid);
    count = bad_files{i, 2};
    message = ["Error: " file bad_files{i, 3} "\n"];
    if count < 0
      expect_failure(@readsparse, {{file}, message; {file, 'col'}, message}, 2);
    else
      expect_failure(@readsparse, {{file, count}, message; {file, count, 'col'}, message}, 2);
    end
  end
  missing = fullfile(folder, 'none', 'data.txt');
  expect_failure(@readsparse, {
    {missing}, ["Error: cannot open " missing ": No such file or directory\n"]
  }, 2);
  expect_failure(@readsparse, {{missing}, ["Error: cannot open " missing ": No such file or directory\n"]}, 1);

  % Bad calls of readsparse.
  read_usage = [
    "Usage: [label_vector, instance_matrix] = readsparse('filename', nr_feature, 'col', 'options');\n" ...
    "nr_feature: the number of features (default: the largest index in the file)\n" ...
    "col:\n" ...
    "\tif 'col' is given, instance_matrix holds one instance per column, otherwise one per row\n" ...
    "options:\n" ...
    "-n threads: read the file on this many threads (default 1)\n"];
  count_message = "Error: nr_feature must be a whole number from 0 to 2147483646\n";
  thread_message = "Error: -n takes a number of threads >= 1\n";
  expect_failure(@readsparse, {
    {}, read_usage
    {1}, read_usage
    {file, 'cols'}, read_usage
    {file, 'col', 2}, read_usage
    {file, 2, 'col', 1}, read_usage
    {file, 2, 3}, read_usage
    {file, '-n 2', 'col'}, read_usage
    {file, 'col', '-n 2', '-n 2'}, read_usage
    {file, 2, 'col', '-n 2', 1}, read_usage
    {file, '-s 2'}, read_usage
    {file, '-n'}, read_usage
    {file, '-n 0'}, thread_message
    {file, 2, '-n 1.5'}, thread_message
    {file, 'col', '-n x'}, thread_message
    {file, -1}, count_message
    {file, 1.5}, count_message
    {file, NaN}, count_message
    {file, 2147483647}, count_message
    {file, [2 3]}, count_message
    {file, 2i}, count_message
    {file, int32(2)}, count_message
  }, 2);

  % Bad calls of writesparse: nothing is written.
  write_usage = [
    "Usage: writesparse('filename', label_vector, instance_matrix, 'col', 'options');\n" ...
    "col:\n" ...
    "\tif 'col' is given, instance_matrix holds one instance per column, otherwise one per row\n" ...
    "options:\n" ...
    "-n threads: write the file on this many threads (default 1)\n"];
  y = [1; 2];
  X = sparse([1 0; 0 2]);
  unlink(file);
  expect_failure(@writesparse, {
    {file, y}, write_usage
    {1, y, X}, write_usage
    {file, y, X, 'cols'}, write_usage
    {file, y, X, 'col', 1}, write_usage
    {file, y, X, '-n 2', 'col'}, write_usage
    {file, y, X, 'col', '-n 2', 1}, write_usage
    {file, y, X, '-b 1'}, write_usage
    {file, y, X, '-n 0'}, thread_message
    {file, y, X, 'col', '-n two'}, thread_message
    {file, int32(y), X}, "Error: label vector and instance matrix must be double\n"
    {file, y, X * 1i}, "Error: label vector and instance matrix must not be complex\n"
    {file, y, full(X)}, "Error: instance matrix must be sparse\n"
    {file, [y; 3], X}, "Length of label vector does not match # of instances.\n"
    {file, [1.5; 2], X}, "Error: labels must be whole numbers within the 32-bit integer range\n"
    {file, [NaN; 2], X}, "Error: labels must be whole numbers within the 32-bit integer range\n"
    {file, [2^31; 2], X}, "Error: labels must be whole numbers within the 32-bit integer range\n"
    {file, y, X / 0}, "Error: instance matrix must not hold NaN or Inf\n"
  }, 0);
  assert(!exist(file, 'file'), 'a refused call wrote a file');
  expect_failure(@writesparse, {
    {missing, y, X}, ["Error: cannot write " missing ": No such file or directory\n"]
  }, 1);
  % A failed write keeps the old file, on one thread and on three.
  for option = {"", ", '-n 3'"}
    expect_failed_write(["writesparse(target, (1:200)', sprand(200, 50, 0.5) + speye(200, 50)" option{1} ")"], '');
  end
unwind_protect_cleanup
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end_unwind_protect
