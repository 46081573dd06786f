% FITMEX  Train a linear classifier on sparse data.
%
%   model = fitmex(training_label_vector, training_instance_matrix)
%   model = fitmex(training_label_vector, training_instance_matrix, 'options')
%   model = fitmex(training_label_vector, training_instance_matrix, 'options', 'col')
%   accuracy = fitmex(..., '-v n ...')
%   [best_C, best_accuracy, path, model] = fitmex(..., '-C ...')
%   [accuracy, predicted, values, labels] = fitmex(..., '-v n ...')
%
%   training_label_vector    real double column vector, one integer label
%                            per instance (values are truncated toward zero)
%   training_instance_matrix real sparse double matrix of finite values (NaN
%                            and Inf are refused), one instance per row, or
%                            one instance per column with 'col'
%
%   Options (separated by spaces):
%     -s type    solver type (default 1)
%                  0 -- L2-regularized logistic regression
%                  1 -- L2-regularized L2-loss support vector classification (dual)
%                  2 -- L2-regularized L2-loss support vector classification (primal)
%                  3 -- L2-regularized L1-loss support vector classification (dual)
%                  4 -- multi-class support vector classification by Crammer and Singer
%                  5 -- L1-regularized L2-loss support vector classification
%                  6 -- L1-regularized logistic regression
%     -c cost    the parameter C (default 1)
%     -e epsilon tolerance of the termination criterion
%                (default 0.01 for types 0, 2, 5, 6; 0.1 for types 1, 3, 4)
%     -B bias    if bias >= 0, every instance x becomes [x; bias] (default -1)
%     -wi weight multiply C by weight for class i (may be repeated)
%     -v n       n-fold cross-validation (n >= 2): returns the accuracy in percent;
%                an n above the number of instances is leave-one-out
%     -q         quiet: no solver progress for this call
%     -n threads the parallel engine on this many threads (threads >= 1);
%                without -n, the serial engine
%     -b 1       with -v and three or more outputs: out-of-fold probability
%                estimates in place of decision values (types 0 and 6)
%     -C         search C by cross-validation (-v n folds, 5 without -v):
%                see "The search for C" below
%
%   Engines.  Without -n every call runs the serial engine: one class, one
%   fold after the other, every random visiting order drawn from one
%   stream seeded with 1 at every call, so identical calls give identical
%   results (Octave's and MATLAB's own random state are left alone).  With
%   -n the parallel engine runs the classes of one-against-the-rest (all
%   types but 4), the folds of -v (every type), the sums of types 0 and 2
%   and the steps of types 5 and 6 on long columns side by side.  Each
%   class and fold draws from a stream of its own, seeded from its
%   position, and the sums are cut into blocks of instances that depend
%   on the data alone, so its results are identical for every thread
%   count, bit for bit, and so is its printed progress, which appears
%   class after class once they are done.  They differ from the serial
%   engine's only where those depend on the order of work: the random
%   visiting orders of types 1, 3, 4, 5 and 6 (and for 5 and 6 the order
%   of a long column's sums), and for types 0 and 2 the order of the sums
%   and, on data of more than one block, conjugate-gradient steps
%   preconditioned by the Hessian's diagonal; type 1, where its passes
%   are slow to converge (4 whose violations did not fall to half, or
%   50), minimizes its primal (type 2's objective) by trust-region
%   steps, and type 3, where its first 4 cold passes stall (not text),
%   the hinge smoothed over a band of width 0.4 eps below the margin, by
%   Newton steps, until the duals of that point meet the dual's own
%   rule.  Both engines reach the same optimum within the tolerance -e, by
%   the same stopping rule.  Memory: beside the data, the parallel engine
%   holds at most one working set per thread, and for types 0 and 2 on
%   data of few blocks a copy of the data by columns.
%
%   Output: a structure with the fields
%     Parameters  the solver type
%     nr_class    the number of classes
%     nr_feature  the number of features (the bias not counted)
%     bias        the bias (negative: none)
%     Label       the class labels, in order of first appearance
%     w           the weights: one row per class (one row for two classes,
%                 except with solver type 4), one column per feature and a
%                 last column for the bias
%   or, with -v, the cross-validation accuracy; [] on any error, after a
%   message.  Use scoremex to predict with the model.
%
%   Out-of-fold results.  With -v and more outputs: predicted holds the
%   label each instance got from the model of its fold, which did not see
%   it (the same labels the accuracy counts); values its decision values,
%   or with -b 1 its probability estimates, one row per instance; labels
%   the classes in order of first appearance in training_label_vector,
%   which is the order of the columns of values for the whole call, since
%   fold models may meet the classes in other orders.  values has one
%   column per class, or one for a two-class problem (positive for
%   labels(1)) except with type 4; a class that the model of a fold never
%   met (all its instances in that fold) gets NaN.
%
%   The search for C.  With -C the same folds are cross-validated at a few
%   values of C on the grid c, 2c, 4c, ... up to 1024, where c is -c's
%   value or else derived from the data: the largest power of two below
%   which the models no longer change their predictions with C (the
%   L1-regularized types, 5 and 6, predict one class there; the others
%   keep w close to C times one fixed vector).  From c the search strides
%   by 64 while the accuracy lies within one point (percent) of that of c,
%   then by 4 until a value does not raise the best accuracy.  With 2000
%   instances or more these strides run on a sample, every eighth
%   instance (at C times sqrt(8)), and the search on all the data starts
%   at the smallest C the sample cannot tell from its best; with fewer
%   they run on all the data.  Then it steps from there up the doubling
%   grid while each step raises the accuracy of the one before, and then
%   down from the best.  The sample's steps are not in the path: every C
%   of the path is a cross-validation on all the data.  It prints one line per C
%   (in increasing C) and the best at the end, and returns best_C, the C
%   of the highest accuracy (the smallest of equals), best_accuracy, path,
%   one row [C accuracy passes] per C tried in increasing C, where passes
%   counts the solvers' passes over their data at that C over all folds
%   and classes (for types 0 and 2 the evaluations of f, its gradient and
%   Hessian-vector products; for the others the outer passes of their
%   coordinate descent), and, when asked for, model, the model trained on
%   all the data at best_C (the structure fitmex -c best_C with the same
%   options would return).  Every solver type warm-starts: each fold's
%   solver starts from that fold's own solution at another C of the
%   search.  Types 0 and 2 start the trust-region method there, types 5
%   and 6 their coordinate descent; types 1, 3 and 4 take the earlier dual
%   variables scaled by the ratio of the Cs, clipped into the bounds of
%   the new C.  The stopping rule -e keeps its meaning: for types 0, 2, 5
%   and 6 it stays relative to the gradient at w = 0, not at the warm
%   start.  Each step predicts as a cold -v at its C would, within the
%   tolerance; the first step is that -v exactly.  With -n the folds run
%   side by side and the results are the same for every thread count.
%   Memory: beside what one -v holds, every fold keeps up to three solutions (the
%   weights, or for types 1, 3 and 4 one dual variable per training
%   instance and column).  A problem of one class has nothing to search: a
%   message and [].

%   Example, from the top of the source tree, on the small text set of 20
%   classes in examples/data:
%     [y, X] = readsparse('examples/data/debtext-small.train.txt');
%     model = fitmex(y, X, '-s 2 -q');                 % train
%     accuracy = fitmex(y, X, '-s 2 -v 5 -q');         % cross-validate
%     % prints Cross Validation Accuracy = 80.7619%
%     [best_C, best_accuracy, path] = fitmex(y, X, '-s 2 -C -q -n 4');
%     % prints ... Best C = 4 Cross Validation Accuracy = 81.0476%
%
%   See also SCOREMEX, LINEARFIT (the same with options by name).
