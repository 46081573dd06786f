// Fuzz target for load_model.  Any input must either be refused or give a
// model whose arrays are as large as its header says (prediction touches
// every weight) and that save_model writes and load_model reads back as
// the same model.  A violated expectation aborts, which the fuzzer reports
// like a crash.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "linear.h"
#include "model_ptr.h"

namespace {

int64_t weight_rows(const model &m) { return (int64_t)m.nr_feature + (m.bias >= 0 ? 1 : 0); }

int64_t weight_columns(const model &m)
{
	return m.nr_class == 2 && m.param.solver_type != MCSVM_CS ? 1 : m.nr_class;
}

// Predicts a row that mentions every weight row and one feature beyond
// them.  Without columns a model holds no weights, so its rows need not
// all be visited.
void predict_everything(const model &m)
{
	const int64_t R =
		weight_columns(m) > 0 ? weight_rows(m) : std::min<int64_t>(weight_rows(m), 16);
	std::vector<feature_node> row;
	for (int64_t j = 1; j <= R + 1 && j < INT32_MAX; j++)
		row.push_back({(int)j, 1.0});
	row.push_back({-1, 0});
	std::vector<int> label((size_t)m.nr_class);
	get_labels(&m, label.data());
	const int predicted = predict(&m, row.data());
	expect(m.nr_class == 0 ? predicted == 0
	                       : std::find(label.begin(), label.end(), predicted) != label.end());
}

bool same_weight(double a, double b)
{
	return a == b || (std::isnan(a) && std::isnan(b)) ||
	       std::fabs(a - b) <= 1e-15 * std::max(std::fabs(a), std::fabs(b));
}

void expect_same(const model &a, const model &b)
{
	expect(a.param.solver_type == b.param.solver_type && a.nr_class == b.nr_class &&
	       a.nr_feature == b.nr_feature && same_weight(a.bias, b.bias) &&
	       (a.bias >= 0) == (b.bias >= 0));
	expect(std::equal(a.label, a.label + a.nr_class, b.label));
	const int64_t count = weight_rows(a) * weight_columns(a);
	for (int64_t i = 0; i < count; i++)
		expect(same_weight(a.w[i], b.w[i]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const scratch_file input, copy;
	input.write(data, size);
	const model_ptr m(load_model(input.path()));
	if (!m)
		return 0;
	expect(m->nr_class >= 0 && m->nr_feature >= 0);
	predict_everything(*m);

	// A model without columns may claim more weight lines than the input
	// has bytes; writing them out would only measure the disk.
	if (weight_rows(*m) > (int64_t)size)
		return 0;
	expect(save_model(copy.path(), m.get()) == 0);
	const model_ptr reloaded(load_model(copy.path()));
	expect(reloaded != nullptr);
	expect_same(*m, *reloaded);
	return 0;
}
