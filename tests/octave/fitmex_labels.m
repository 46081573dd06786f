% predicted = fitmex_labels(y, X, options): the out-of-fold labels of
% fitmex's cross-validation with options, its printed accuracy left out.
function predicted = fitmex_labels(y, X, options)
  evalc('[~, predicted] = fitmex(y, X, options);');
end
