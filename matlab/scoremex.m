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
%   See also FITMEX.
