// The model text file: its exact layout, round trips, reader tolerance,
// the two messages, malformed files and independence from the locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "comma_locale.h"
#include "failed_write.h"
#include "files/model_file.h"
#include "fixtures.h"
#include "model_ptr.h"
#include "temp_file.h"

namespace {

// The fields that a model file holds; view() lends them to save_model,
// which only reads.
struct model_values {
	int solver_type;
	std::vector<int> label;
	int nr_feature;
	double bias;
	std::vector<double> w;

	model view()
	{
		model m{};
		m.param.solver_type = solver_type;
		m.nr_class = (int)label.size();
		m.nr_feature = nr_feature;
		m.bias = bias;
		m.label = label.empty() ? nullptr : label.data();
		m.w = w.empty() ? nullptr : w.data();
		return m;
	}
};

std::string saved_text(model_values values)
{
	const temp_file file;
	const model m = values.view();
	EXPECT_EQ(save_model(file.path.c_str(), &m), 0);
	return file.read();
}

model_ptr load_text(const std::string &text)
{
	const temp_file file;
	file.write(text);
	return model_ptr(load_model(file.path.c_str()));
}

// The fault that read_model_file gives for text, the name of its file
// written as FILE.
model_file_fault read_fault(const std::string &text)
{
	const temp_file file;
	file.write(text);
	model_file_fault fault;
	EXPECT_EQ(read_model_file(file.path.c_str(), fault), nullptr) << text;
	const size_t at = fault.message.find(file.path);
	if (at != std::string::npos)
		fault.message.replace(at, file.path.size(), "FILE");
	return fault;
}

// Weights are compared up to the rounding to 16 significant digits.
void expect_model(const model *m, const model_values &values)
{
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->param.solver_type, values.solver_type);
	EXPECT_EQ(m->nr_class, (int)values.label.size());
	EXPECT_EQ(m->nr_feature, values.nr_feature);
	EXPECT_EQ(m->bias, values.bias);
	std::vector<int> label(values.label.size());
	get_labels(m, label.data());
	EXPECT_EQ(label, values.label);
	for (size_t i = 0; i < values.w.size(); i++)
		EXPECT_NEAR(m->w[i], values.w[i], 1e-15 * std::fabs(values.w[i])) << i;
}

const char *const example_text = "solver_type L2R_L2LOSS_SVC_DUAL\n"
				 "nr_class 2\n"
				 "label 1 -1\n"
				 "nr_feature 3\n"
				 "bias -1\n"
				 "w\n"
				 "0.5 \n"
				 "-0.25 \n"
				 "1 \n";

model_values example_model() { return {L2R_L2LOSS_SVC_DUAL, {1, -1}, 3, -1, {0.5, -0.25, 1}}; }

TEST(SaveModel, WritesTheHeaderAndOneLinePerWeightRow)
{
	struct {
		model_values values;
		const char *text;
	} const cases[] = {
		{example_model(), example_text},
		{{MCSVM_CS, {4, 9}, 1, 1, {0.1, -0.1, 1e-05, -2.5e20}},
	         "solver_type MCSVM_CS\nnr_class 2\nlabel 4 9\nnr_feature 1\nbias 1\nw\n"
	         "0.1 -0.1 \n1e-05 -2.5e+20 \n"},
		{{L2R_LR, {3, 1, 2}, 2, 0.5, {1.0 / 3, 0, -0.0, 123456789, 1e16, 2, 7, 8, 9}},
	         "solver_type L2R_LR\nnr_class 3\nlabel 3 1 2\nnr_feature 2\nbias 0.5\nw\n"
	         "0.3333333333333333 0 -0 \n123456789 1e+16 2 \n7 8 9 \n"},
		{{L1R_LR, {}, 2, -1, {}},
	         "solver_type L1R_LR\nnr_class 0\nlabel\nnr_feature 2\nbias -1\nw\n\n\n"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(saved_text(c.values), c.text);
}

// A row touching every weight row, a feature beyond them and, with a bias,
// the bias node.
std::vector<feature_node> random_row(const model_values &values, std::mt19937 &gen)
{
	std::uniform_real_distribution<double> value(-2, 2);
	std::vector<feature_node> row;
	for (int j = 1; j <= values.nr_feature; j++)
		row.push_back({j, value(gen)});
	if (values.bias >= 0)
		row.push_back({values.nr_feature + 1, values.bias});
	row.push_back({values.nr_feature + 2, value(gen)});
	row.push_back({-1, 0});
	return row;
}

TEST(ModelFile, RoundTripOfEverySolverTypeKeepsWeightsAndPredictions)
{
	std::mt19937 gen(4);
	std::uniform_real_distribution<double> weight(-10, 10);
	for (int type = L2R_LR; type <= L1R_LR; type++)
		for (const std::vector<int> &labels :
		     {std::vector<int>{2, -7}, std::vector<int>{5, 1, 3}})
			for (const double bias : {-1.0, 0.75}) {
				model_values values{type, labels, 4, bias, {}};
				const int K = labels.size() == 2 && type != MCSVM_CS
				                      ? 1
				                      : (int)labels.size();
				values.w.resize((size_t)(bias >= 0 ? 5 : 4) * K);
				for (double &w : values.w)
					w = weight(gen) * std::pow(10.0, (int)(gen() % 41) - 20);
				const temp_file file;
				const model saved = values.view();
				ASSERT_EQ(save_model(file.path.c_str(), &saved), 0);
				const model_ptr loaded(load_model(file.path.c_str()));
				SCOPED_TRACE(testing::Message()
				             << type << " " << labels.size() << " " << bias);
				expect_model(loaded.get(), values);
				for (int i = 0; i < 20 && loaded; i++) {
					const std::vector<feature_node> row =
						random_row(values, gen);
					EXPECT_EQ(predict(loaded.get(), row.data()),
					          predict(&saved, row.data()));
				}
			}
}

TEST(ModelFile, RoundTripOfTrainedModelsPredictsTheSameLabels)
{
	for (const int type : {L2R_L2LOSS_SVC_DUAL, L2R_L1LOSS_SVC_DUAL})
		for (const std::vector<int> &classes :
		     {std::vector<int>{1, -1}, std::vector<int>{4, 2, 8}})
			for (const double bias : {-1.0, 1.0}) {
				const owned_problem p =
					owned_problem::random(50, 6, classes, 9, 0.4, bias);
				const parameter param = make_param(type);
				print_capture quiet;
				const model_ptr trained(train(&p.prob, &param));
				const temp_file file;
				ASSERT_EQ(save_model(file.path.c_str(), trained.get()), 0);
				const model_ptr loaded(load_model(file.path.c_str()));
				ASSERT_NE(loaded, nullptr);
				for (int i = 0; i < p.prob.l; i++)
					EXPECT_EQ(predict(loaded.get(), p.prob.x[i]),
					          predict(trained.get(), p.prob.x[i]))
						<< type << " " << classes.size() << " " << bias
						<< " " << i;
			}
}

// The extremes of double survive the rounding to 16 digits as the nearest
// double to their text: the largest weight is written just above the
// range and comes back as infinity.
TEST(ModelFile, ExtremeWeightsComeBackAsTheirTextRounds)
{
	const double max = std::numeric_limits<double>::max();
	const double tiny = std::numeric_limits<double>::denorm_min();
	model_values values{L2R_L2LOSS_SVC_DUAL, {1, -1}, 4, -1, {max, -max, tiny, -tiny}};
	const std::string text = saved_text(values);
	EXPECT_EQ(text, "solver_type L2R_L2LOSS_SVC_DUAL\nnr_class 2\nlabel 1 -1\nnr_feature 4\n"
	                "bias -1\nw\n1.797693134862316e+308 \n-1.797693134862316e+308 \n"
	                "4.940656458412465e-324 \n-4.940656458412465e-324 \n");
	const model_ptr m = load_text(text);
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(std::vector<double>(m->w, m->w + 4),
	          std::vector<double>({INFINITY, -INFINITY, tiny, -tiny}));
}

// Keys in any order, repeated ones replaced by the last, numbers spread
// over lines, and whatever follows the weights left unread.
TEST(LoadModel, AcceptsKeysInAnyOrderAndIgnoresTextAfterTheWeights)
{
	const model_ptr m = load_text("bias 3\nnr_class 3 label 9 9 9\nbias 0.5\n"
	                              "solver_type L2R_LR solver_type MCSVM_CS\n"
	                              "label 7\n  -2\t4\r\nnr_feature 1\n"
	                              "w 0.5 -0.25\n1e-05\n\n1 2 3\n"
	                              "anything at all 0,5");
	expect_model(m.get(), {MCSVM_CS, {7, -2, 4}, 1, 0.5, {0.5, -0.25, 1e-05, 1, 2, 3}});
}

TEST(LoadModel, ReportsUnknownWordsAndSolverTypes)
{
	const std::string long_word(85, 'a');
	struct {
		std::string text, message;
	} const cases[] = {
		{"solver_type L2R_LR\nnr_class 2\nlabel 1 -1\nnr_feature 3\nBias -1\nw\n0 \n0 \n0 \n",
	         "unknown text in model file: [Bias]\n"},
		{"solver_type L2R_LR2\nnr_class 2\n", "unknown solver type.\n"},
		{"solver_type l2r_lr\n", "unknown solver type.\n"},
		{"nr_class 2\n" + long_word + "\n",
	         "unknown text in model file: [" + long_word.substr(0, 80) + "]\n"},
	};
	for (const auto &c : cases) {
		testing::internal::CaptureStderr();
		const model_ptr m = load_text(c.text);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
		EXPECT_EQ(m, nullptr) << c.text;
		testing::internal::CaptureStderr();
		const model_file_fault fault = read_fault(c.text);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.text;
		EXPECT_EQ(fault.message, c.message);
		EXPECT_TRUE(fault.reported_by_load_model) << c.text;
	}
}

// The example with its line number `line` (0-based) replaced by `text`.
std::string example_with(int line, const std::string &text)
{
	std::istringstream in(example_text);
	std::string result, current;
	for (int i = 0; std::getline(in, current); i++)
		result += (i == line ? text : current) + "\n";
	return result;
}

std::string header_with(const std::string &counts, int nr_labels, const std::string &weights)
{
	std::string text = "solver_type MCSVM_CS\n" + counts + "\nlabel";
	for (int k = 0; k < nr_labels; k++)
		text += " " + std::to_string(k);
	return text + "\nw\n" + weights;
}

// Files that save_model never writes fail quietly, with nothing leaked
// (the sanitizer build checks that) and nothing huge allocated; the hosts'
// reader names what was wrong.
TEST(LoadModel, RejectsMalformedFiles)
{
	const std::string example = example_text;
	const char *const ends = "the file ends before the weights";
	const char *const bad_label = "a label is not a 32-bit integer";
	const char *const bad_nr_class = "nr_class is not a 32-bit integer >= 0";
	const char *const bad_nr_feature = "nr_feature is not a 32-bit integer >= 0";
	struct {
		const char *what;
		std::string text;
		std::string message;
	} const cases[] = {
		{"empty file", "", ends},
		{"ends before w", example.substr(0, example.find("w\n")), ends},
		{"ends inside the weights", example.substr(0, example.rfind("1 \n")),
	         "the file ends after 2 of 3 weights"},
		{"no solver_type", example_with(0, ""), "solver_type is missing before w"},
		{"no nr_class", example_with(1, ""), "label comes before nr_class"},
		{"no label", example_with(2, ""), "label is missing before w"},
		{"no nr_feature", example_with(3, ""), "nr_feature is missing before w"},
		{"no bias", example_with(4, ""), "bias is missing before w"},
		{"solver_type without a name", "solver_type", ends},
		{"label before nr_class", example_with(1, "label 1 -1") + "nr_class 2\n",
	         "label comes before nr_class"},
		{"nr_class changed after label", example_with(3, "nr_class 1 nr_feature 3"),
	         "nr_class was changed after label"},
		{"too few labels", example_with(2, "label 1"), bad_label},
		{"label not a number", example_with(2, "label 1 x"), bad_label},
		{"label not an integer", example_with(2, "label 1 -1.5"), bad_label},
		{"labels cut by the end", "nr_class 3 label 1 2", ends},
		{"nr_class not a number", example_with(1, "nr_class two"), bad_nr_class},
		{"nr_feature not an integer", example_with(3, "nr_feature 3.0"), bad_nr_feature},
		{"bias with a decimal comma", example_with(4, "bias 0,5"), "bias is not a number"},
		{"bias cut by the end", "bias", ends},
		{"weight with a decimal comma", example_with(6, "0,5"),
	         "weight 1 of 3 is not a number"},
		{"garbage glued to a weight", example_with(7, "-0.25x"),
	         "weight 2 of 3 is not a number"},
		{"garbage among the weights", example_with(7, "-0.25 x"),
	         "weight 3 of 3 is not a number"},
		{"weight longer than a word", example_with(8, "1." + std::string(90, '0')),
	         "weight 3 of 3 is not a number"},
		{"negative nr_class", example_with(1, "nr_class -1"), bad_nr_class},
		{"negative nr_feature", example_with(3, "nr_feature -3"), bad_nr_feature},
		{"nr_feature beyond int", example_with(3, "nr_feature 1000000000000"),
	         bad_nr_feature},
		{"weight rows beyond int",
	         header_with("nr_class 1 nr_feature 2147483647 bias 1", 1, "1"),
	         "nr_feature leaves no 32-bit number for the bias row"},
		{"17 TB of weights claimed",
	         header_with("nr_class 1000 nr_feature 2147483646 bias 0", 1000, "1 2"),
	         "the file ends after 2 of 2147483647000 weights"},
		{"more labels claimed than given",
	         header_with("nr_class 2147483647 nr_feature 1 bias 1", 3, ""), bad_label},
	};
	for (const auto &c : cases) {
		testing::internal::CaptureStderr();
		const model_ptr m = load_text(c.text);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
		EXPECT_EQ(m, nullptr) << c.what;
		const model_file_fault fault = read_fault(c.text);
		EXPECT_EQ(fault.message, "Error: model file FILE: " + c.message + "\n") << c.what;
		EXPECT_FALSE(fault.reported_by_load_model) << c.what;
	}
}

TEST(ModelFile, FailuresToOpenWriteOrNameAreReported)
{
	model_values values = example_model();
	model m = values.view();
	const std::string missing_dir = testing::TempDir() + "no_such_directory/model";
	EXPECT_EQ(save_model(missing_dir.c_str(), &m), -1);
	EXPECT_EQ(load_model(missing_dir.c_str()), nullptr);
	if (std::filesystem::exists("/dev/full")) {
		EXPECT_EQ(save_model("/dev/full", &m), -1);
	}

	const temp_file file;
	for (const int type : {-1, 7}) {
		m.param.solver_type = type;
		EXPECT_EQ(save_model(file.path.c_str(), &m), -1) << type;
		EXPECT_FALSE(std::filesystem::exists(file.path)) << type;
	}
}

// The hosts' messages for the same failures name the file.
TEST(ModelFile, FaultsOfHostsNameTheFile)
{
	model_values values = example_model();
	model m = values.view();
	const std::string missing_dir = testing::TempDir() + "no_such_directory/model";
	EXPECT_EQ(write_model_file(missing_dir.c_str(), m).message,
	          "Error: cannot write model file " + missing_dir +
	                  ": No such file or directory\n");
	model_file_fault fault;
	EXPECT_EQ(read_model_file(missing_dir.c_str(), fault), nullptr);
	EXPECT_EQ(fault.message, "Error: can't open model file " + missing_dir + "\n");
	EXPECT_FALSE(fault.reported_by_load_model);
	// A directory opens for reading, but reading it fails.
	EXPECT_EQ(read_model_file(testing::TempDir().c_str(), fault), nullptr);
	EXPECT_EQ(fault.message, "Error: can't read model file " + testing::TempDir() + "\n");
	if (std::filesystem::exists("/dev/full")) {
		EXPECT_EQ(write_model_file("/dev/full", m).message,
		          "Error: cannot write model file /dev/full: No space left on device\n");
	}
	m.param.solver_type = 7;
	const temp_file file;
	EXPECT_EQ(write_model_file(file.path.c_str(), m).message,
	          "Error: can't save model file " + file.path + ": solver type 7 has no name\n");

	m.param.solver_type = L2R_L2LOSS_SVC_DUAL;
	EXPECT_FALSE(write_model_file(file.path.c_str(), m));
	EXPECT_EQ(file.read(), example_text);
	const model_ptr loaded = read_model_file(file.path.c_str(), fault);
	EXPECT_FALSE(fault);
	expect_model(loaded.get(), values);
}

// Each failure leaves the old file as it was: save_model answers -1, and
// write_model_file names the file and the reason.
TEST(ModelFile, AFailedWriteKeepsTheOldFile)
{
	model_values values{L2R_LR, {1, -1}, 1000, 1, std::vector<double>(1001, 1.0 / 3)};
	ASSERT_GT(saved_text(values).size(), 4 * file_size_limit);
	for (const write_failure &failure : write_failures) {
		SCOPED_TRACE(failure.what);
		const failing_write scene(failure);
		const std::string answer = scene.in_child([&](const std::string &target) {
			const model m = values.view();
			return std::to_string(save_model(target.c_str(), &m)) + " " +
			       write_model_file(target.c_str(), m).message;
		});
		EXPECT_EQ(answer, "-1 Error: " + scene.message("model file ") + "\n");
		scene.expect_kept();
	}
}

TEST_F(CommaLocale, WritesAndReadsDecimalPoints)
{
	model_values values{L2R_LR, {1, -1}, 2, 0.25, {0.5, -1.5e-05, 2.75}};
	const std::string text = "solver_type L2R_LR\nnr_class 2\nlabel 1 -1\nnr_feature 2\n"
				 "bias 0.25\nw\n0.5 \n-1.5e-05 \n2.75 \n";
	EXPECT_EQ(saved_text(values), text);
	const model_ptr m = load_text(text);
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->bias, 0.25);
	EXPECT_EQ(std::vector<double>(m->w, m->w + 3), values.w);
}

} // namespace
