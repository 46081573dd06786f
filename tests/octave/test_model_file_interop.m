% Model files between Octave and C.  fitmex and savemodel write, byte for
% byte, the file that the library's train and save_model write for the same
% problem and options; from a file saved in Octave the library predicts
% what scoremex predicts from loadmodel of it, to the bit, and the labels
% of the model before saving; a file saved in C loads as the model that
% fitmex made, up to the 16 digits of the weights.  The C side is the
% program model_file_peer (model_file_peer.cpp).
peer = getenv('MODEL_FILE_PEER');
assert(!isempty(peer), 'MODEL_FILE_PEER must name the model_file_peer program');
scratch = tempname();
mkdir(scratch);
cleanup = onCleanup(@() remove_folder(scratch));

function run_peer(peer, args)
  [status, out] = system(sprintf('"%s" %s 2>&1', peer, args));
  assert(status == 0, 'model_file_peer %s: %s', args, out);
end

data_file = fullfile(scratch, 'data');
octave_file = fullfile(scratch, 'octave.model');
c_file = fullfile(scratch, 'c.model');
predictions = fullfile(scratch, 'predictions');
% classes, solver type, bias
cases = {
  2, 1, -1
  2, 2, 0.5
  2, 4, 1
  3, 0, 1
  3, 3, -1
  3, 6, 1
};
for i = 1:rows(cases)
  [classes, type, bias] = cases{i, :};
  what = sprintf('%d classes, -s %d -B %g', classes, type, bias);
  run_peer(peer, sprintf('data %d "%s"', classes, data_file));
  D = load('-ascii', data_file);
  y = D(:, 1);
  X = sparse(D(:, 2:end));
  m = fitmex(y, X, sprintf('-s %d -B %.17g -q', type, bias));
  expect_equal(savemodel(octave_file, m), true, ['savemodel: ' what]);
  run_peer(peer, sprintf('train %d %d %.17g "%s"', classes, type, bias, c_file));
  expect_equal(fileread(octave_file), fileread(c_file), ['the two files: ' what]);

  % Octave to C.
  run_peer(peer, sprintf('predict %d "%s" "%s"', classes, octave_file, predictions));
  from_c = load('-ascii', predictions);
  [~, out] = captured(@() scoremex(y, X, loadmodel(octave_file)), 3);
  expect_equal([out{1} out{3}], from_c, ['C and scoremex from the file: ' what]);
  [~, before] = captured(@() scoremex(y, X, m), 1);
  expect_equal(out{1}, before{1}, ['labels of the model before saving: ' what]);

  % C to Octave.
  loaded = loadmodel(c_file);
  expect_equal(struct2cell(rmfield(loaded, 'w')), struct2cell(rmfield(m, 'w')), ['fields: ' what]);
  expect_equal(size(loaded.w), size(m.w), ['weights: ' what]);
  assert(all(abs(loaded.w(:) - m.w(:)) <= 1e-15 * abs(m.w(:))), 'weights: %s', what);
end
