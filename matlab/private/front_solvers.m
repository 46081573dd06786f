% names = front_solvers(): the names of the solver types 0 to 6, in order.
function names = front_solvers()
  names = {'logistic', 'l2svm-dual', 'l2svm', 'svm-dual', 'crammer-singer', 'l1svm', 'l1logistic'};
end
