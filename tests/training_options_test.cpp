// The training options of fitmex and linear-fit: defaults, every option,
// the thread count, the messages of refused options and where the
// options end among a program's arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linear.h"
#include "option_walk.h"
#include "training_options.h"

namespace {

// The messages of one parse, in order.
struct parse_result {
	bool accepted;
	std::vector<std::string> messages;
	training_options options;
	size_t end = 0;
};

parse_result parse(const std::vector<std::string> &tokens)
{
	parse_result r;
	r.accepted = parse_training_options(
		tokens, r.options, [&r](const char *message) { r.messages.push_back(message); },
		&r.end);
	return r;
}

parse_result parse(const std::string &text) { return parse(split_tokens(text)); }

TEST(TrainingOptions, DefaultsAreThoseOfTheUsageText)
{
	parse_result r = parse("");
	ASSERT_TRUE(r.accepted);
	const training_options &o = r.options;
	EXPECT_EQ(o.solver_type, L2R_L2LOSS_SVC_DUAL);
	EXPECT_EQ(o.C, 1);
	EXPECT_FALSE(o.C_given);
	EXPECT_FALSE(o.eps.has_value());
	EXPECT_EQ(o.bias, -1);
	EXPECT_EQ(o.nr_fold, 0);
	EXPECT_EQ(o.nr_thread, 0);
	EXPECT_FALSE(o.quiet);
	EXPECT_TRUE(o.weight.empty() && o.weight_label.empty());
	// The tolerance left out is the solver type's own.
	const struct {
		const char *text;
		double eps;
	} tolerances[] = {{"-s 0", 0.01}, {"-s 1", 0.1},  {"-s 2", 0.01}, {"-s 3", 0.1},
	                  {"-s 4", 0.1},  {"-s 5", 0.01}, {"-s 6", 0.01}, {"-s 6 -e 0.5", 0.5}};
	for (const auto &t : tolerances)
		EXPECT_EQ(parse(t.text).options.param().eps, t.eps) << t.text;
}

TEST(TrainingOptions, EveryOptionReachesTheParameters)
{
	parse_result r = parse("-s 4 -c 0.25 -e 0.001 -B 1.5 -w3 2 -w-1 0.5 -v 5 -q -n 6 -s 0");
	ASSERT_TRUE(r.accepted);
	const training_options &o = r.options;
	EXPECT_EQ(o.bias, 1.5);
	EXPECT_EQ(o.nr_fold, 5);
	EXPECT_EQ(o.nr_thread, 6);
	EXPECT_TRUE(o.quiet);
	EXPECT_TRUE(o.C_given);
	const parameter p = r.options.param();
	EXPECT_EQ(p.solver_type, L2R_LR); // the last -s counts
	EXPECT_EQ(p.C, 0.25);
	EXPECT_EQ(p.eps, 0.001);
	ASSERT_EQ(p.nr_weight, 2);
	EXPECT_EQ(std::vector<int>(p.weight_label, p.weight_label + 2), std::vector<int>({3, -1}));
	EXPECT_EQ(std::vector<double>(p.weight, p.weight + 2), std::vector<double>({2, 0.5}));
}

TEST(TrainingOptions, ThreadCountIsAWholeNumberOfAtLeastOne)
{
	const struct {
		const char *value;
		int nr_thread; // 0: refused
	} cases[] = {{"1", 1},   {"8", 8},          {"2147483647", 2147483647},
	             {"0", 0},   {"-1", 0},         {"-0", 0},
	             {"x", 0},   {"4x", 0},         {"1.5", 0},
	             {"+4", 4},  {"", 0},           {"\t4", 4},
	             {"1e1", 0}, {"2147483648", 0}, {"99999999999999999999", 0}};
	for (const auto &c : cases) {
		const parse_result r = parse(std::vector<std::string>{"-n", c.value, "-c", "2"});
		if (c.nr_thread > 0) {
			EXPECT_TRUE(r.accepted) << c.value;
			EXPECT_TRUE(r.messages.empty()) << c.value;
			EXPECT_EQ(r.options.nr_thread, c.nr_thread) << c.value;
			EXPECT_EQ(r.options.C, 2) << c.value;
		} else {
			EXPECT_FALSE(r.accepted) << c.value;
			EXPECT_EQ(r.messages,
			          std::vector<std::string>{
					  "Error: -n takes a number of threads >= 1\n"})
				<< c.value;
		}
	}
}

// A refusal prints at most one message and stops the parse there.
TEST(TrainingOptions, RefusedOptionsPrintTheirMessage)
{
	const struct {
		const char *text;
		const char *message; // null: refused without a message
	} cases[] = {
		{"-x 1", "unknown option\n"},
		{"- 1", "unknown option\n"},
		{"-s 1 -v 1 -x 2", "n-fold cross validation: n must >= 2\n"},
		{"-v 0", "n-fold cross validation: n must >= 2\n"},
		{"-v -3", "n-fold cross validation: n must >= 2\n"},
		{"-q -n 0 -v 1", "Error: -n takes a number of threads >= 1\n"},
		{"-s", nullptr},
		{"-s 1 -c", nullptr},
		{"-q -n", nullptr},
	};
	for (const auto &c : cases) {
		const parse_result r = parse(c.text);
		EXPECT_FALSE(r.accepted) << c.text;
		EXPECT_EQ(r.messages, c.message ? std::vector<std::string>{c.message}
		                                : std::vector<std::string>{})
			<< c.text;
	}
}

// Options end at the first token that is not one: in a program's
// arguments, the file names.
TEST(TrainingOptions, OptionsEndAtTheFirstOtherToken)
{
	const struct {
		std::vector<std::string> tokens;
		size_t end;
		double C;
	} cases[] = {
		{{}, 0, 1},
		{{"train.txt"}, 0, 1},
		{{"-q", "train.txt", "model"}, 1, 1},
		{{"-s", "2", "-q", "train.txt", "-c", "3"}, 3, 1},
		{{"-c", "-1", "data"}, 2, -1}, // a value may begin with '-'
	};
	for (const auto &c : cases) {
		const parse_result r = parse(c.tokens);
		EXPECT_TRUE(r.accepted) << c.end;
		EXPECT_EQ(r.end, c.end);
		EXPECT_EQ(r.options.C, c.C) << c.end;
	}
}

// A host's own options: those of names take the next token as their
// value, its flags none, and both reach the host's act in order.
TEST(TrainingOptions, HostOptionsAndFlagsReachTheHost)
{
	std::vector<std::string> seen;
	const host_options own{"b",
	                       [&seen](const std::string &option, const char *value) {
				       seen.push_back(option + "=" + (value ? value : "(flag)"));
				       return true;
			       },
	                       "C"};
	training_options options;
	size_t end = 0;
	ASSERT_TRUE(parse_training_options(
		{"-C", "-b", "1", "-c", "2", "-Cx", "data"}, options, [](const char *) {}, &end,
		&own));
	EXPECT_EQ(seen, std::vector<std::string>({"-C=(flag)", "-b=1", "-Cx=(flag)"}));
	EXPECT_EQ(options.C, 2);
	EXPECT_EQ(end, 6u);
}

} // namespace
