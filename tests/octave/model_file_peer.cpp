// The C side of the model-file round trips with Octave: a program that
// trains and predicts with the library on a fixed problem of two or three
// classes, as fitmex and scoremex do on the same problem.
//   model_file_peer data CLASSES FILE         the problem: a line per instance,
//                                              the label and every feature value
//   model_file_peer train CLASSES TYPE BIAS MODEL_FILE
//                                              trains with the default C and
//                                              tolerance, rand seeded with 1
//   model_file_peer predict CLASSES MODEL_FILE OUT
//                                              a line per instance: the label
//                                              predicted and the decision values
// Numbers are written with 17 significant digits, which read back to the
// same doubles.  A failure prints its message and exits with status 1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../fixtures.h"
#include "files/model_file.h"
#include "linear.h"
#include "model_shape.h"
#include "solver_defaults.h"

namespace {

const int instances = 80, features = 6;

// The problem's dense rows, drawn as owned_problem::random draws them.
owned_problem fixed_problem(int classes, double bias)
{
	const std::vector<int> labels =
		classes == 2 ? std::vector<int>{1, -1} : std::vector<int>{3, 1, 2};
	return owned_problem::random(instances, features, labels, 7, 0.5, bias);
}

int fail(const std::string &message)
{
	fputs(message.c_str(), stderr);
	return 1;
}

int write_data(int classes, const char *file_name)
{
	const owned_problem p = fixed_problem(classes, -1);
	FILE *fp = fopen(file_name, "w");
	if (!fp)
		return fail("can't open data file\n");
	for (int i = 0; i < p.prob.l; i++) {
		std::vector<double> dense(features, 0);
		for (const feature_node *x = p.prob.x[i]; x->index != -1; x++)
			dense[x->index - 1] = x->value;
		fprintf(fp, "%d", p.prob.y[i]);
		for (const double v : dense)
			fprintf(fp, " %.17g", v);
		fputc('\n', fp);
	}
	return fclose(fp) == 0 ? 0 : fail("can't write data file\n");
}

void print_null(const char *) {}

int train_and_save(int classes, int type, double bias, const char *file_name)
{
	const owned_problem p = fixed_problem(classes, bias);
	const parameter param = make_param(type, 1, default_tolerance(type));
	set_print_string_function(print_null);
	srand(1);
	const model_ptr m(train(&p.prob, &param));
	if (const model_file_fault fault = write_model_file(file_name, *m))
		return fail(fault.message);
	return 0;
}

int load_and_predict(int classes, const char *model_file_name, const char *out_name)
{
	model_file_fault fault;
	const model_ptr m = read_model_file(model_file_name, fault);
	if (!m)
		return fail(fault.message);
	const owned_problem p = fixed_problem(classes, m->bias);
	FILE *fp = fopen(out_name, "w");
	if (!fp)
		return fail("can't open output file\n");
	std::vector<double> values((size_t)m->nr_class);
	const int K = weight_columns(m.get());
	for (int i = 0; i < p.prob.l; i++) {
		fprintf(fp, "%d", predict_values(m.get(), p.prob.x[i], values.data()));
		for (int k = 0; k < K; k++)
			fprintf(fp, " %.17g", values[k]);
		fputc('\n', fp);
	}
	return fclose(fp) == 0 ? 0 : fail("can't write output file\n");
}

} // namespace

int main(int argc, char **argv)
{
	const std::string command = argc > 1 ? argv[1] : "";
	if (command == "data" && argc == 4)
		return write_data(atoi(argv[2]), argv[3]);
	if (command == "train" && argc == 6)
		return train_and_save(atoi(argv[2]), atoi(argv[3]), strtod(argv[4], nullptr),
		                      argv[5]);
	if (command == "predict" && argc == 5)
		return load_and_predict(atoi(argv[2]), argv[3], argv[4]);
	return fail("usage: model_file_peer data|train|predict ...\n");
}
