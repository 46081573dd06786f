% [predicted, accuracy, values] = evalc_scoremex(y, X, model, options):
% scoremex's answers, with its printed accuracy left out.
function [predicted, accuracy, values] = evalc_scoremex(y, X, model, options)
  evalc('[predicted, accuracy, values] = scoremex(y, X, model, options);');
end
