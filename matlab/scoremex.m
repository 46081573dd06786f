% SCOREMEX  Predict with a linear classifier trained by fitmex.
%
%   [predicted_label, accuracy, decision_values] = scoremex(testing_label_vector, testing_instance_matrix, model)
%   [...] = scoremex(testing_label_vector, testing_instance_matrix, model, 'options')
%   [...] = scoremex(testing_label_vector, testing_instance_matrix, model, 'options', 'col')
%
%   testing_label_vector    real double column vector, one true label per
%                           instance
%   testing_instance_matrix real sparse double matrix, one instance per row,
%                           or one instance per column with 'col'; features
%                           beyond those of the model are ignored, but every
%                           value must be finite: a matrix that holds NaN or
%                           Inf is refused, since no prediction can be made
%                           from it
%   model                   the structure returned by fitmex
%
%   Options:
%     -b 1   probability estimates instead of decision values (models of
%            solver types 0 and 6 only; default 0)
%     -n N   predict on N threads (N >= 1), blocks of instances side by
%            side; every output is the same as on one thread
%
%   Outputs:
%     predicted_label  the predicted label of each instance
%     accuracy         the percentage of instances predicted correctly
%                      (also printed)
%     decision_values  one row per instance: the decision values (one
%                      column for a two-class model, except with solver
%                      type 4, else one per class in the order of
%                      model.Label), or with -b 1 the probability of each
%                      class in that order
%   On any error all outputs are [], after a message.
%
%   Example, from the top of the source tree, on the small text set of 20
%   classes in examples/data:
%     [y, X] = readsparse('examples/data/debtext-small.train.txt');
%     [yt, Xt] = readsparse('examples/data/debtext-small.test.txt', size(X, 2));
%     model = fitmex(y, X, '-s 0 -c 16 -q');          % logistic regression
%     [predicted, accuracy, probabilities] = scoremex(yt, Xt, model, '-b 1');
%     % prints Accuracy = 81.7121% (210/257)
%
%   See also FITMEX, LINEARPREDICT (the same with options by name).
