// Prints a digest of everything the library's training answers: the
// weights, the progress text, the out-of-fold labels and values and the
// path of the search for C, for every solver type on both engines, on
// small problems with and without a bias, of two and of three classes.
// Two builds that print the same digest train the same models bit for bit;
// a change meant to leave results alone must leave this alone too.
//
// Usage: results_digest [--each]   (--each prints a line per case)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

// FNV-1a, 64 bits, over raw bytes: any changed bit of a double changes it.
struct digest {
	uint64_t h = 14695981039346656037ull;
	void add(const void *data, size_t size)
	{
		const auto *p = static_cast<const unsigned char *>(data);
		for (size_t i = 0; i < size; i++)
			h = (h ^ p[i]) * 1099511628211ull;
	}
	template <class T> void add(const std::vector<T> &v)
	{
		add(v.data(), v.size() * sizeof(T));
	}
	void add(const std::string &s) { add(s.data(), s.size()); }
};

struct cases {
	digest all;
	bool each = false;

	void record(const std::string &name, const digest &d)
	{
		all.add(&d.h, sizeof d.h);
		if (each)
			printf("%016llx %s\n", (unsigned long long)d.h, name.c_str());
	}
};

void add_model(digest &d, const model *m)
{
	d.add(m->w, sizeof(double) * (size_t)weight_rows(m) * weight_columns(m));
	d.add(m->label, sizeof(int) * (size_t)m->nr_class);
}

void train_cases(cases &out, const std::string &name, const problem &prob, const parameter &param)
{
	for (const int threads : {0, 1, 3}) {
		digest d;
		const print_capture capture;
		const model_ptr m(threads == 0 ? train_seeded(&prob, &param, 1)
		                               : train_parallel(&prob, &param, 1, threads));
		add_model(d, m.get());
		d.add(print_capture::text());
		out.record(name + " train n=" + std::to_string(threads), d);
	}
	for (const int threads : {0, 2}) {
		digest d;
		std::vector<double> end(training_point_size(&prob, &param));
		const print_capture capture;
		parameter half = param;
		half.C = param.C / 2;
		const model_ptr first(train_from(&prob, &half, 1, threads, nullptr, end.data()));
		const model_ptr warm(train_from(&prob, &param, 1, threads, end.data(), end.data()));
		add_model(d, warm.get());
		d.add(end);
		d.add(print_capture::text());
		out.record(name + " warm n=" + std::to_string(threads), d);
	}
}

void cross_validation_cases(cases &out, const std::string &name, const problem &prob,
                            const parameter &param)
{
	std::vector<int> target(prob.l);
	for (const int threads : {0, 1, 3}) {
		digest d;
		const print_capture capture;
		if (threads == 0)
			cross_validation_seeded(&prob, &param, 5, 1, target.data());
		else
			cross_validation_parallel(&prob, &param, 5, 1, threads, target.data());
		d.add(target);
		d.add(print_capture::text());
		out.record(name + " cv n=" + std::to_string(threads), d);
	}
	const int classes = get_problem_labels(&prob, nullptr);
	const int probability = param.solver_type == L2R_LR || param.solver_type == L1R_LR;
	const int V = classes == 2 && param.solver_type != MCSVM_CS && !probability ? 1 : classes;
	std::vector<double> values((size_t)prob.l * V);
	for (const int threads : {0, 2}) {
		digest d;
		const print_capture capture;
		cross_validation_values(&prob, &param, 4, probability, 1, threads, target.data(),
		                        values.data());
		d.add(target);
		d.add(values);
		d.add(print_capture::text());
		out.record(name + " cv values n=" + std::to_string(threads), d);
	}
}

void search_cases(cases &out, const std::string &name, const problem &prob, const parameter &param)
{
	for (const int threads : {0, 3}) {
		digest d;
		double best_C = 0, best_accuracy = 0, *path = nullptr;
		const print_capture capture;
		const int steps = cost_search(&prob, &param, 5, 0, 1, threads, &best_C,
		                              &best_accuracy, &path);
		d.add(path, sizeof(double) * 2 * (size_t)steps);
		d.add(&best_C, sizeof best_C);
		d.add(&best_accuracy, sizeof best_accuracy);
		d.add(print_capture::text());
		free(path);
		out.record(name + " search n=" + std::to_string(threads), d);
	}
}

} // namespace

int main(int argc, char **argv)
{
	cases out;
	out.each = argc > 1 && strcmp(argv[1], "--each") == 0;
	// A problem of a few thousand rows spreads the trust-region sums over
	// several blocks; the small one keeps the search and the folds cheap.
	const owned_problem problems[] = {
		owned_problem::random(400, 30, {1, -1}, 3, 0.3, -1),
		owned_problem::random(400, 30, {2, 7, 5}, 5, 0.3, 1),
		owned_problem::random(6000, 60, {1, -1}, 7, 0.4, 1),
	};
	const char *problem_names[] = {"two classes", "three classes, bias", "large, bias"};
	for (int p = 0; p < 3; p++)
		for (int type = L2R_LR; type <= L1R_LR; type++) {
			const std::string name =
				std::string(problem_names[p]) + " type " + std::to_string(type);
			parameter param = make_param(type, 0.5,
			                             type == L2R_L2LOSS_SVC_DUAL ||
			                                             type == L2R_L1LOSS_SVC_DUAL ||
			                                             type == MCSVM_CS
			                                     ? 0.1
			                                     : 0.01);
			int weight_label[] = {problems[p].y[0]};
			double weight[] = {2.5};
			train_cases(out, name, problems[p].prob, param);
			param.nr_weight = 1;
			param.weight_label = weight_label;
			param.weight = weight;
			train_cases(out, name + " weighted", problems[p].prob, param);
			param.nr_weight = 0;
			cross_validation_cases(out, name, problems[p].prob, param);
			if (p < 2)
				search_cases(out, name, problems[p].prob, param);
		}
	printf("%016llx\n", (unsigned long long)out.all.h);
	return 0;
}
