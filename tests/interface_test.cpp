// Parameter checks, accessors, the print hook and the release functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fixtures.h"
#include "record_arrays.h"

namespace {

// Calls the library's small entry points on parameters and models filled in by hand, and trains on
// four rows where a real model is needed. The hand-filled models point at arrays on the stack and
// are never released, while trained ones go to free_and_destroy_model. The print function is
// shared by the whole process, so each test that replaces it restores it before the next one runs.
TEST(CheckParameter, ReportsTheFirstFailingRule)
{
	// Rows that break two rules fix the order of the checks. {NAN, 0, 0} expects the message about
	// C, because NaN is not <= 0 and finiteness comes after both sign checks; {INFINITY, 1, 9}
	// expects the solver type to be judged before finiteness.
	struct {
		double eps, C;
		int solver_type;
		const char *message;
	} const cases[] = {
		{0, 0, 1, "eps <= 0"},
		{-1, 1, 1, "eps <= 0"},
		{0.1, 0, 1, "C <= 0"},
		{0.1, -2, 9, "C <= 0"},
		{0.1, 1, 7, "unknown solver type"},
		{0.1, 1, -1, "unknown solver type"},
		{NAN, 1, 0, "eps is not a finite number"},
		{INFINITY, 1, 0, "eps is not a finite number"},
		{NAN, 0, 0, "C <= 0"},
		{0.1, NAN, 2, "C is not a finite number"},
		{0.1, INFINITY, 2, "C is not a finite number"},
		{-INFINITY, NAN, 9, "eps <= 0"},
		{INFINITY, 1, 9, "unknown solver type"},
	};
	for (const auto &c : cases) {
		parameter p = make_param(c.solver_type, c.C, c.eps);
		const char *message = check_parameter(nullptr, &p);
		ASSERT_NE(message, nullptr);
		EXPECT_STREQ(message, c.message) << c.eps << " " << c.C << " " << c.solver_type;
	}
}

TEST(CheckParameter, AcceptsEverySolverTypeWhateverTheWeights)
{
	// The problem passed is null, so label 99 has no classes to be compared with, and a negative
	// factor passes because it is finite.
	int labels[] = {99};
	double factors[] = {-3};
	for (int type = L2R_LR; type <= L1R_LR; type++) {
		parameter p = make_param(type);
		p.nr_weight = 1;
		p.weight_label = labels;
		p.weight = factors;
		EXPECT_EQ(check_parameter(nullptr, &p), nullptr) << type;
	}
}

TEST(CheckParameter, RefusesAClassWeightThatIsNotAFiniteNumber)
{
	int labels[] = {1, 2};
	for (const double factor : {NAN, INFINITY, -INFINITY}) {
		// The bad factor stands second, so a check that stopped after the first weight would fail
		// here.
		double factors[] = {2, factor};
		parameter p = make_param(L2R_LR);
		p.nr_weight = 2;
		p.weight_label = labels;
		p.weight = factors;
		EXPECT_STREQ(check_parameter(nullptr, &p), "a class weight is not a finite number")
			<< factor;
	}
}

TEST(SolverTypes, TableNamesAndProbabilityModels)
{
	const char *names[] = {
		"L2R_LR",   "L2R_L2LOSS_SVC_DUAL", "L2R_L2LOSS_SVC", "L2R_L1LOSS_SVC_DUAL",
		"MCSVM_CS", "L1R_L2LOSS_SVC",      "L1R_LR"};
	for (int type = 0; type < 7; type++) {
		EXPECT_STREQ(solver_type_table[type], names[type]);
		model m{};
		m.param.solver_type = type;
		EXPECT_EQ(check_probability_model(&m), type == L2R_LR || type == L1R_LR) << type;
	}
	// A null entry follows the seven names, so a search through the table can stop there without
	// knowing its length.
	EXPECT_EQ(solver_type_table[7], nullptr);
}

TEST(Accessors, CopyLabelsInModelOrderAndLeaveTheArrayAloneWithoutLabels)
{
	int labels[] = {3, -1, 7};
	model m{};
	m.nr_class = 3;
	m.nr_feature = 5;
	m.label = labels;
	EXPECT_EQ(get_nr_class(&m), 3);
	EXPECT_EQ(get_nr_feature(&m), 5);
	int out[3] = {0, 0, 0};
	get_labels(&m, out);
	EXPECT_EQ(std::vector<int>(out, out + 3), std::vector<int>({3, -1, 7}));

	// nr_class is still 3, so a copy guided by the count alone would read through the null
	// pointer.
	m.label = nullptr;
	int untouched[3] = {11, 12, 13};
	get_labels(&m, untouched);
	EXPECT_EQ(std::vector<int>(untouched, untouched + 3), std::vector<int>({11, 12, 13}));
}

// The hook receives the text and no context argument, so what it gathers has to live outside the
// test.
std::string seen;
void remember(const char *s) { seen += s; }

TEST(PrintHook, ReplacesAndRestoresTheProgressOutput)
{
	owned_problem p({{1, 0}, {0, 1}, {1, 1}, {-1, 0}}, {1, -1, 1, -1});
	parameter param = make_param(L2R_L2LOSS_SVC_DUAL);

	seen.clear();
	set_print_string_function(&remember);
	model *m = train(&p.prob, &param);
	free_and_destroy_model(&m);
	EXPECT_NE(seen.find("optimization finished"), std::string::npos);

	// Null selects the default printer and does not silence the library: the second training must
	// reach stdout and leave seen empty.
	set_print_string_function(nullptr);
	EXPECT_EQ(vordane_print_string, &print_string_stdout);
	seen.clear();
	testing::internal::CaptureStdout();
	m = train(&p.prob, &param);
	free_and_destroy_model(&m);
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_TRUE(seen.empty());
	EXPECT_NE(out.find("optimization finished"), std::string::npos);
}

TEST(Release, ModelNeverReleasesTheCallersWeightArrays)
{
	owned_problem p({{1, 0}, {0, 1}, {1, 1}, {-1, 0}}, {1, -1, 1, -1});
	parameter param = make_param(L2R_L2LOSS_SVC_DUAL);
	param.nr_weight = 1;
	param.weight_label = (int *)malloc(sizeof(int));
	param.weight = (double *)malloc(sizeof(double));
	param.weight_label[0] = 1;
	param.weight[0] = 2;
	print_capture quiet;

	model *m = train(&p.prob, &param);
	// The model holds the caller's pointer, not a copy, so the arrays must outlive the model;
	// destroy_param releases them last.
	EXPECT_EQ(m->param.weight_label, param.weight_label);
	free_and_destroy_model(&m);
	// Still readable: the model released only its own arrays (the
	// sanitizer build catches a double or early release here).
	EXPECT_EQ(param.weight_label[0], 1);
	EXPECT_EQ(param.weight[0], 2);
	destroy_param(&param);

	model *none = nullptr;
	free_and_destroy_model(&none);
}

// An array whose size in bytes does not fit size_t is refused as memory
// running out, before anything is asked of malloc.
TEST(RecordArrays, CountBeyondTheAddressSpaceThrows)
{
	// With doubles of eight bytes the size comes to about twice SIZE_MAX, so the multiplication
	// itself would wrap.
	EXPECT_THROW(malloc_array<double>(SIZE_MAX / 4), std::bad_alloc);
	// An empty array is null without a throw, so null from malloc_array does not mean that memory
	// ran out.
	EXPECT_EQ(malloc_array<double>(0), nullptr);
}

} // namespace
