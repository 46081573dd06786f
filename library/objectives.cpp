// TEMPORARY STUB: replaced by the objectives.
#include "objective.h"
// These definitions do no work: the constructors ignore the problem, fun and get_nr_variable
// return 0, and grad and Hv leave the caller's arrays as they were.
l2r_lr_fun::l2r_lr_fun(const problem *, double, double) {}
l2r_lr_fun::~l2r_lr_fun() {}
double l2r_lr_fun::fun(double *) { return 0; }
void l2r_lr_fun::grad(double *, double *) {}
void l2r_lr_fun::Hv(double *, double *) {}
int l2r_lr_fun::get_nr_variable(void) { return 0; }
l2r_l2_svc_fun::l2r_l2_svc_fun(const problem *, double, double) {}
l2r_l2_svc_fun::~l2r_l2_svc_fun() {}
double l2r_l2_svc_fun::fun(double *) { return 0; }
void l2r_l2_svc_fun::grad(double *, double *) {}
void l2r_l2_svc_fun::Hv(double *, double *) {}
int l2r_l2_svc_fun::get_nr_variable(void) { return 0; }
