// Trains every solver type on a small built-in data set (three classes of
// points in the plane, with a bias feature) and prints what each model
// predicts for the training points and for a few new ones.
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "linear.h"
#include "problem_owner.h"

namespace {

struct point {
	double x1, x2;
	int label;
};

const point training_points[] = {
	{0.9, 0.1, 1},   {1.2, 0.3, 1},   {1.0, -0.2, 1},  {1.4, 0.0, 1},   {0.8, 0.4, 1},
	{-0.1, 1.1, 2},  {0.2, 0.9, 2},   {-0.3, 1.3, 2},  {0.1, 1.5, 2},   {0.3, 1.2, 2},
	{-1.0, -1.0, 3}, {-1.3, -0.7, 3}, {-0.8, -1.2, 3}, {-1.1, -1.4, 3}, {-0.6, -0.9, 3},
};
const point new_points[] = {{1.1, 0.2, 1}, {0.0, 1.0, 2}, {-0.9, -1.1, 3}};

const double bias = 1;

// One sparse row: both coordinates (zeros left out), the bias node, the end.
std::vector<feature_node> make_row(const point &p)
{
	std::vector<feature_node> row;
	if (p.x1 != 0)
		row.push_back({1, p.x1});
	if (p.x2 != 0)
		row.push_back({2, p.x2});
	row.push_back({3, bias});
	row.push_back({-1, 0});
	return row;
}

void quiet(const char *) {}

} // namespace

int main()
{
	std::vector<std::vector<feature_node>> rows;
	std::vector<feature_node *> x;
	std::vector<int> y;
	for (const point &p : training_points) {
		rows.push_back(make_row(p));
		y.push_back(p.label);
	}
	for (auto &r : rows)
		x.push_back(r.data());
	const problem_owner training(std::move(y), std::move(x), 3, bias);
	const problem &prob = training.prob();

	printf("%d training points of 3 classes, 2 features and a bias\n", prob.l);
	set_print_string_function(&quiet);
	for (int type = L2R_LR; type <= L1R_LR; type++) {
		parameter param = {type,    type == 1 || type == 3 || type == 4 ? 0.1 : 0.01,
		                   1,       0,
		                   nullptr, nullptr};
		if (const char *error = check_parameter(&prob, &param)) {
			fprintf(stderr, "Error: %s\n", error);
			return EXIT_FAILURE;
		}
		srand(1);
		model *m = train(&prob, &param);
		int correct = 0;
		for (int i = 0; i < prob.l; i++)
			correct += predict(m, prob.x[i]) == prob.y[i];
		printf("%-20s training accuracy %5.1f%% (%d/%d); new points ->",
		       solver_type_table[type], 100.0 * correct / prob.l, correct, prob.l);
		for (const point &p : new_points) {
			std::vector<feature_node> row = make_row(p);
			printf(" %d (true %d)", predict(m, row.data()), p.label);
		}
		printf("\n");
		free_and_destroy_model(&m);
	}
	return EXIT_SUCCESS;
}
