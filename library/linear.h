/* linear: large-scale linear classification on sparse data.
 *
 * The library interface: four plain records, the solver type numbers, the
 * print hook and free functions over them.  Every record and array that
 * crosses this interface is allocated with the malloc family.  The library
 * never frees what the caller owns (problems, parameters and their arrays).
 * When memory runs out, train and cross_validation throw std::bad_alloc to
 * a C++ caller, having released what they allocated; load_model returns
 * null. */
#ifndef LINEAR_H
#define LINEAR_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One non-zero element of a sparse row.  A row is a contiguous array of
 * nodes ended by a node whose index is -1 (its value is ignored). */
struct feature_node {
	int index;    /* 1-based feature number; -1 ends the row */
	double value; /* the feature's value */
};

/* A training set.  When bias >= 0 every row carries, as its last node
 * before the terminator, the bias node (index n, value bias); the builder
 * of the problem appends it, the library never does. */
struct problem {
	int l;                   /* number of instances */
	int n;                   /* number of feature columns, bias column included */
	int *y;                  /* class label of each instance (size l) */
	struct feature_node **x; /* row of each instance (size l) */
	double bias;             /* bias value; negative: no bias column */
};

/* Solver type numbers; solver_type_table holds their names in this order. */
enum {
	L2R_LR,              /* L2-regularized logistic regression (primal) */
	L2R_L2LOSS_SVC_DUAL, /* L2-regularized L2-loss SVC (dual) */
	L2R_L2LOSS_SVC,      /* L2-regularized L2-loss SVC (primal) */
	L2R_L1LOSS_SVC_DUAL, /* L2-regularized L1-loss SVC (dual) */
	MCSVM_CS,            /* multi-class SVC by Crammer and Singer */
	L1R_L2LOSS_SVC,      /* L1-regularized L2-loss SVC */
	L1R_LR               /* L1-regularized logistic regression */
};

/* How to train.  The library sets no defaults; the caller fills every
 * field and owns the two weight arrays (released by destroy_param). */
struct parameter {
	int solver_type;   /* one of the solver type numbers */
	double eps;        /* stopping tolerance, meaning depends on the solver */
	double C;          /* cost of constraint violations */
	int nr_weight;     /* entries in weight_label and weight */
	int *weight_label; /* class labels whose cost is changed (size nr_weight) */
	double *weight;    /* factor on C for the label at the same position */
};

/* A trained classifier.  w holds R x K weights row after row, where
 * R = nr_feature + 1 when bias >= 0 (bias weights last), else nr_feature,
 * and K = 1 for a two-class model of any solver type but MCSVM_CS, else
 * nr_class; the weight of feature j (1-based) in column k is
 * w[(j - 1) * K + k].  param is a shallow copy: its weight arrays belong
 * to the caller of train and are never released through the model. */
struct model {
	struct parameter param; /* parameters of training, copied by value */
	int nr_class;           /* number of classes */
	int nr_feature;         /* number of features, bias column not counted */
	double *w;              /* the weights (R x K) */
	int *label;             /* class labels in order of first appearance */
	double bias;            /* bias used in training; negative: none */
};

/* Names of the seven solver types by number, then a null entry. */
extern const char *solver_type_table[];

/* The current print function of the library (initially
 * print_string_stdout); every progress report goes through it. */
extern void (*vordane_print_string)(const char *);

/* train and cross_validation draw their random visiting orders and folds
 * from the C library's rand. */
struct model *train(const struct problem *prob, const struct parameter *param);
void cross_validation(const struct problem *prob, const struct parameter *param, int nr_fold,
                      int *target);

/* The same work, drawing from the library's own generator seeded with
 * seed instead, so that the caller's rand state is left alone.  On the
 * GNU C library the generator gives the numbers rand gives after
 * srand(seed), so the results are those of srand(seed) followed by train
 * or cross_validation. */
struct model *train_seeded(const struct problem *prob, const struct parameter *param,
                           unsigned seed);
void cross_validation_seeded(const struct problem *prob, const struct parameter *param, int nr_fold,
                             unsigned seed, int *target);

/* The parallel engine, on nr_thread threads (the calling thread among
 * them; fewer than 1 counts as 1) that are joined before the call returns.
 * The classes of one-against-the-rest, the folds of cross-validation and
 * the sums of the trust-region types run side by side; every class and
 * fold draws from a generator of its own, seeded by a fixed rule from seed
 * and its position, and the sums are formed in blocks fixed by the data.
 * So the results are the same, bit for bit, for every nr_thread.  They may
 * differ from the entries above where those depend on the order of work
 * (the visiting orders of types 1, 3, 4, 5 and 6, and summation order at
 * rounding level), and reach the same optimum within the tolerance.  The
 * progress text is printed from the calling thread, task after task, and
 * is the same for every nr_thread. */
struct model *train_parallel(const struct problem *prob, const struct parameter *param,
                             unsigned seed, int nr_thread);
void cross_validation_parallel(const struct problem *prob, const struct parameter *param,
                               int nr_fold, unsigned seed, int nr_thread, int *target);

/* Warm starts.  A training point is where the solvers of one training call
 * of prob under param start or end: training_point_size(prob, param)
 * doubles.  For L2R_LR, L2R_L2LOSS_SVC, L1R_L2LOSS_SVC and L1R_LR it is the
 * weights, laid out as model.w.  For L2R_L2LOSS_SVC_DUAL and
 * L2R_L1LOSS_SVC_DUAL it is the dual variables of the K sub-problems (K
 * the columns of model.w), alpha_i of column k at [k * l + i] for instance
 * i of prob.  For MCSVM_CS it is alpha_i^k at [i * nr_class + k], the
 * classes in order of first appearance. */
size_t training_point_size(const struct problem *prob, const struct parameter *param);

/* Trains like train_seeded (nr_thread 0) or train_parallel (nr_thread >= 1)
 * but from start, a training point of the same problem (an end point of
 * a call with another C, say), and writes where the solvers ended to end;
 * either may be null.  Without start the model is that of train_seeded or
 * train_parallel, bit for bit.  Dual variables are clipped into the
 * bounds of param's costs (the Crammer-Singer duals of an instance are
 * scaled down together, so that they keep summing to 0).  The stopping
 * rules keep their meaning: types 1, 3 and 4 stop on an absolute dual
 * violation; types 0, 2, 5 and 6 on a gradient (or violation) relative to
 * its size at w = 0, not at start, so that a start near the optimum stops
 * where a cold run would.  start and end may be the same array. */
struct model *train_from(const struct problem *prob, const struct parameter *param, unsigned seed,
                         int nr_thread, const double *start, double *end);

/* A cross-validated search for C.  Every step is a cross-validation of
 * prob under param at one C, drawing as cross_validation_seeded
 * (nr_thread 0) or cross_validation_parallel (nr_thread >= 1) with seed
 * would: the same folds at every C, and the first step is that
 * cross-validation at start_C.  The steps run at C = start_C, 2 start_C,
 * 4 start_C, ... up to 1024, or until three steps in a row have not
 * raised the best accuracy, counted once the accuracy has moved one point
 * (percent) away from that of start_C; param's own C is not read.  At every C after the
 * first, each fold's solvers start from where they ended at the C before
 * (see train_from), for every solver type.  A start_C of 0 or less asks
 * for cost_search_start(prob, param).  Returns the number of values of C
 * tried; *path receives them, a malloc'ed array of two doubles per step
 * (C, then the accuracy in percent), which the caller frees; *best_C and
 * *best_accuracy receive the step of the highest accuracy, the smallest C
 * among equals.  A problem of fewer than two classes has nothing to
 * search: 0 steps, a null path, and NaN for both. */
int cost_search(const struct problem *prob, const struct parameter *param, int nr_fold,
                double start_C, unsigned seed, int nr_thread, double *best_C, double *best_accuracy,
                double **path);

/* The search for C at the cost of a few cross-validations, ending in the
 * model trained at the best C.  Its steps are cross-validations as
 * cost_search's are (the same folds and draws, the first at start_C, each
 * fold starting from where it ended at another C), on a sparser grid,
 * start_C times powers of two within [start_C, 1024].  With 2000
 * instances or more it first finds where to start from a sample, every
 * eighth instance from the first, fixed by the data alone: on it (its C
 * multiplied by the square root of the ratio of the instance counts) it
 * strides from start_C by 64 while the accuracy lies within one point of
 * start_C's, then by 4 until a step does not raise the best, and takes
 * the smallest C whose out-of-fold labels the sample cannot tell from
 * those of its best (the surplus of instances right at the best, among
 * those where the two differ, is within the square root of their
 * number).  These steps are not part of the path.  On all the data it
 * then runs that C cold and steps up the doubling grid while each step
 * raises the accuracy of the one before, and then down from the best of
 * those in the same way.  With fewer instances it runs the strides from
 * start_C on all the data, then walks up and down from the best in the
 * same way.  The starts of the dual types are scaled by the ratio of the
 * Cs before their clipping.
 * Returns the number of steps; *path receives them in increasing C, a
 * malloc'ed array of three doubles per step (C, the accuracy in percent,
 * the solvers' passes over their data at that step summed over the folds
 * and classes: evaluations of f, its gradient and Hessian-vector products
 * for types 0 and 2, outer passes of the coordinate descent for the
 * others), which the caller frees; *best_C and *best_accuracy receive the
 * step of the highest accuracy, the smallest C among equals.  Unless
 * best_model is null, *best_model receives the model of all of prob at
 * *best_C, the one train_seeded (nr_thread 0) or train_parallel
 * (nr_thread >= 1) gives with seed, which the caller frees.  The results
 * are the same for every nr_thread >= 1.  A problem of fewer than two
 * classes has nothing to search: 0 steps, a null path, NaN for both and a
 * null model. */
int cost_search_model(const struct problem *prob, const struct parameter *param, int nr_fold,
                      double start_C, unsigned seed, int nr_thread, double *best_C,
                      double *best_accuracy, double **path, struct model **best_model);

/* The C the search starts from unless told: the largest power of two
 * below which the predictions no longer change with C, kept within
 * [2^-40, 1024].  Below it every model of the L1-regularized types is
 * w = 0 (the L1R_LR intercept aside, taken at 0), which predicts one
 * class; the L2-regularized models are w = C v for one fixed v (exactly
 * for L1-loss SVC, to first order in C for the others), whose predictions
 * do not depend on C.  Class weights do not enter it. */
double cost_search_start(const struct problem *prob, const struct parameter *param);

/* The classes of a problem in order of first appearance, as train orders
 * them: writes them to labels unless it is null, and returns their
 * number. */
int get_problem_labels(const struct problem *prob, int *labels);

/* Cross-validation that keeps, beside the out-of-fold label of every
 * instance (the same as cross_validation_seeded or _parallel gives), its
 * out-of-fold values: the decision values or, with probability nonzero and
 * a logistic type (L2R_LR, L1R_LR), the probability estimates that the
 * model of its fold gives.  values holds l rows of V entries, row after
 * row, where V and the column order are those of a model of the whole
 * problem: one column per class in the order get_problem_labels gives
 * (probability estimates, and decision values of more than two classes or
 * of MCSVM_CS), or one for the decision value of two classes, positive for
 * the first.  A class that a fold's model never met gets NaN.  nr_thread 0
 * runs the serial engine, N >= 1 the parallel engine on N threads. */
void cross_validation_values(const struct problem *prob, const struct parameter *param, int nr_fold,
                             int probability, unsigned seed, int nr_thread, int *target,
                             double *values);

int predict_values(const struct model *model_, const struct feature_node *x, double *dec_values);
int predict(const struct model *model_, const struct feature_node *x);
int predict_probability(const struct model *model_, const struct feature_node *x,
                        double *prob_estimates);

int save_model(const char *model_file_name, const struct model *model_);
struct model *load_model(const char *model_file_name);

int get_nr_feature(const struct model *model_);
int get_nr_class(const struct model *model_);
void get_labels(const struct model *model_, int *label);

void free_model_content(struct model *model_ptr);
void free_and_destroy_model(struct model **model_ptr_ptr);
void destroy_param(struct parameter *param);

const char *check_parameter(const struct problem *prob, const struct parameter *param);
int check_probability_model(const struct model *model_);

/* Writes s to standard output unchanged and flushes it. */
void print_string_stdout(const char *s);
/* Makes print_func the current print function; null restores
 * print_string_stdout. */
void set_print_string_function(void (*print_func)(const char *));

#ifdef __cplusplus
}
#endif

#endif /* LINEAR_H */
