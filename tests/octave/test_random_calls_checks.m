% The answer checks of the random calls accept the modules' own answers
% and find each kind of wrong answer; the written values read back.
addpath(fullfile(fileparts(mfilename('fullpath')), 'random_calls'));
y = [1; 2; 1; 2];
X = sparse([1 0 1; 0 1 0; 1 1 0; 0 1 1]);
fit_args = {y, X, '-q -B 1'};
[text, out] = captured(@() fitmex(fit_args{:}), 1);
m = out{1};
score_args = {y, X, m};
[score_text, right] = captured(@() scoremex(score_args{:}), 3);
accepted = @(message) assert(isempty(message), message);
refused = @(message, what) assert(!isempty(message), ['not found: ' what]);

% fitmex
accepted(check_fitmex_answer(fit_args, {m}, text));
accepted(check_fitmex_answer(fit_args, {}, text));
accepted(check_fitmex_answer(fit_args, {[]}, 'a message'));
accepted(check_fitmex_answer({y, X, '-v 2'}, {75}, ''));
accepted(check_fitmex_answer({y, X', '-v 2', 'col'}, {25}, ''));
accepted(check_fitmex_answer({zeros(0, 1), sparse(0, 3), '-v 2'}, {NaN}, ''));
wrong_fits = {
  {[]}, 'an empty answer without a message'
  {zeros(1, 0)}, 'a 1x0 answer'
  {single(75)}, 'a single accuracy'
  {{m}}, 'a cell'
  {setfield(m, 'Label', [2; 1])}, 'labels out of order'
  {setfield(m, 'nr_class', 3)}, 'a wrong class count'
  {setfield(m, 'nr_feature', 4)}, 'a wrong feature count'
  {setfield(m, 'Parameters', 7)}, 'an unknown solver type'
  {setfield(m, 'bias', [1 1])}, 'a bias of two values'
  {setfield(m, 'w', m.w(1:3))}, 'weights of the wrong shape'
  {setfield(m, 'w', m.w')}, 'transposed weights'
  {setfield(m, 'extra', 1)}, 'a seventh field'
  {orderfields(m)}, 'fields out of order'
  {[m m]}, 'a struct array'
};
for i = 1:rows(wrong_fits)
  refused(check_fitmex_answer(fit_args, wrong_fits{i, 1}, ''), wrong_fits{i, 2});
end
refused(check_fitmex_answer(fit_args, {75}, ''), 'an accuracy without -v');
accepted(check_fitmex_answer({y, X, '-C'}, {0.25}, ''));
refused(check_fitmex_answer({y, X, '-C -v 2'}, {0}, ''), 'a best C of 0');
refused(check_fitmex_answer({y, X, '-v 2'}, {60}, ''), 'an accuracy of no whole count');
refused(check_fitmex_answer({y, X, '-v 2'}, {NaN}, ''), 'a NaN accuracy for instances');
refused(check_fitmex_answer({y, X, '-v 2'}, {125}, ''), 'an accuracy above 100%');

% scoremex
accepted(check_scoremex_answer(score_args, right, score_text));
accepted(check_scoremex_answer(score_args, right(1:2), score_text));
accepted(check_scoremex_answer(score_args, {[], [], []}, 'a message'));
[~, col] = captured(@() scoremex(y, X', m, '', 'col'), 3);
accepted(check_scoremex_answer({y, X', m, '', 'col'}, col, ''));
[p, a, v] = right{:};
wrong_scores = {
  {[], [], []}, 'empty answers without a message'
  {[], a, v}, 'one empty answer'
  {p(1:3), a, v}, 'too few labels'
  {p', a, v}, 'labels in a row'
  {3 - p, 100 - a, -v}, 'labels the values do not give'
  {p, a + 1, v}, 'a wrong accuracy'
  {p, [a a], v}, 'two accuracies'
  {p, a, v + 1e-6}, 'values the weights do not give'
  {p, a, [v v]}, 'values of too many columns'
  {p, a, single(v)}, 'single values'
};
for i = 1:rows(wrong_scores)
  refused(check_scoremex_answer(score_args, wrong_scores{i, 1}, ''), wrong_scores{i, 2});
end
[~, prob] = captured(@() scoremex(y, X, setfield(m, 'Parameters', 0), '-b 1'), 3);
accepted(check_scoremex_answer({y, X, setfield(m, 'Parameters', 0), '-b 1'}, prob, ''));
refused(check_scoremex_answer({y, X, m, '-b 1'}, prob, ''), 'estimates from a model of no probabilities');
prob{3}(1, :) = prob{3}(1, [2 1]);
refused(check_scoremex_answer({y, X, setfield(m, 'Parameters', 0), '-b 1'}, prob, ''), 'swapped estimates');

% Written values read back as they were.
values = {0.1, -0, [1 2; 3 4], NaN(2, 1), [Inf -Inf 1e308 4.9e-324], complex([1 2], [0 NaN]), ...
          sparse([1 0; 0 2i]), sparse(2, 0), sparse(logical([1 0; 0 1])), int32([1; -2]), ...
          single(0.1), zeros(2, 0, 2), ones(2, 1, 2), '', 'it''s', ['-s' char(9) '0' char(0)], ...
          ['ab'; 'cd'], uint8(3), true};
for i = 1:numel(values)
  back = eval(literal_text(values{i}));
  assert(isequaln(back, values{i}) && strcmp(class(back), class(values{i})) && ...
         issparse(back) == issparse(values{i}), literal_text(values{i}));
end
