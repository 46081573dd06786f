// TEMPORARY STUB: replaced by the optimizer.
#include "tron.h"
TRON::TRON(function *o, double e, int m) : eps(e), max_iter(m), objective(o), print_func(nullptr) {}
TRON::~TRON() {}
// Overwrites any start in w with zeros; w must have room for objective->get_nr_variable() doubles.
void TRON::tron(double *w) { for (int i = 0; i < objective->get_nr_variable(); i++) w[i] = 0; }
void TRON::set_print_string(void (*p)(const char *)) { print_func = p; }
