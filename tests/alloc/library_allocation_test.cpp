// Every allocation of the library's entries, and every thread they start,
// failed in turn (failure_injection.h): each run must end as the entry
// promises on running out of memory (std::bad_alloc, or std::system_error
// for a thread, to a C++ caller; -1 and the message; a null model) with
// the empty answer, or with the answer of the undisturbed call where the
// failure was absorbed (a nothrow allocation that has a fallback).  The
// leak checker of the sanitizer build sees every run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "failure_injection.h"
#include "files/sparse_text.h"
#include "files/sparse_text_owner.h"
#include "files/sparse_text_reader.h"
#include "files/sparse_text_writer.h"
#include "fixtures.h"
#include "linear.h"
#include "model_ptr.h"
#include "model_shape.h"
#include "temp_file.h"

using failure_injection::ending;
using failure_injection::fail_each;

namespace {

// Three classes, a dozen instances: every code path of one-against-the-
// rest in few allocations.
const owned_problem &small_problem()
{
	static const owned_problem p = owned_problem::random(12, 4, {1, 2, 3}, 7, 0.5, 1);
	return p;
}

const int solver_types[] = {L2R_LR,   L2R_L2LOSS_SVC_DUAL, L2R_L2LOSS_SVC, L2R_L1LOSS_SVC_DUAL,
                            MCSVM_CS, L1R_L2LOSS_SVC,      L1R_LR};
// 0: the serial engine; 3: the parallel engine on three threads.
const int engines[] = {0, 3};

void print_null(const char *) {}

// Silences the progress text, which the tests do not read.
class AllocationFailure : public testing::Test {
protected:
	void SetUp() override { set_print_string_function(&print_null); }
	void TearDown() override { set_print_string_function(nullptr); }
};

bool same_model(const model &a, const model &b)
{
	const size_t count = weight_count(a.nr_feature, a.bias, a.nr_class, a.param.solver_type);
	return a.param.solver_type == b.param.solver_type && a.nr_class == b.nr_class &&
	       a.nr_feature == b.nr_feature && a.bias == b.bias &&
	       std::equal(a.label, a.label + a.nr_class, b.label) &&
	       std::memcmp(a.w, b.w, count * sizeof(double)) == 0;
}

// Bit for bit, so that the NaN of a class that a fold never met compares
// equal.
bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
	return a.size() == b.size() &&
	       std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The endings of a C++ entry that runs out of memory: std::bad_alloc, or
// std::system_error from a thread that cannot start on the parallel
// engine.
bool failed_cleanly(ending how, int nr_thread)
{
	return how == ending::bad_alloc || (nr_thread > 0 && how == ending::system_error);
}

model *train_on(const problem &prob, const parameter &param, int nr_thread)
{
	return nr_thread > 0 ? train_parallel(&prob, &param, 1, nr_thread)
	                     : train_seeded(&prob, &param, 1);
}

TEST_F(AllocationFailure, TrainingOfEveryTypeOnBothEngines)
{
	const problem &prob = small_problem().prob;
	for (const int type : solver_types)
		for (const int nr_thread : engines) {
			SCOPED_TRACE("type " + std::to_string(type) + ", threads " +
			             std::to_string(nr_thread));
			const parameter param = make_param(type);
			const model_ptr reference(train_on(prob, param, nr_thread));
			const long runs = fail_each(
				[&] { return model_ptr(train_on(prob, param, nr_thread)); },
				[&](const auto &answer, ending how, bool failed) {
					if (answer)
						EXPECT_TRUE(same_model(**answer, *reference));
					else
						EXPECT_TRUE(failed &&
					                    failed_cleanly(how, nr_thread));
				});
			EXPECT_GT(runs, 0);
		}
}

void cross_validate_on(const problem &prob, const parameter &param, int nr_thread, int *target)
{
	if (nr_thread > 0)
		cross_validation_parallel(&prob, &param, 3, 1, nr_thread, target);
	else
		cross_validation_seeded(&prob, &param, 3, 1, target);
}

// Cross-validation, alone and with the out-of-fold values, of a primal
// and a dual type.
TEST_F(AllocationFailure, CrossValidationOnBothEngines)
{
	const problem &prob = small_problem().prob;
	for (const int type : {L2R_LR, MCSVM_CS})
		for (const int nr_thread : engines)
			for (const bool values : {false, true}) {
				SCOPED_TRACE("type " + std::to_string(type) + ", threads " +
				             std::to_string(nr_thread) +
				             (values ? ", values" : ""));
				const parameter param = make_param(type);
				const auto run = [&](int *target, double *out) {
					if (values)
						cross_validation_values(&prob, &param, 3, 1, 1,
						                        nr_thread, target, out);
					else
						cross_validate_on(prob, param, nr_thread, target);
					return true;
				};
				std::vector<int> reference(prob.l), target(prob.l);
				std::vector<double> reference_values(prob.l * 3), out(prob.l * 3);
				run(reference.data(), reference_values.data());
				const long runs = fail_each(
					[&] { return run(target.data(), out.data()); },
					[&](const auto &answer, ending how, bool failed) {
						if (answer)
							EXPECT_TRUE(
								target == reference &&
								(!values ||
						                 same_bits(out, reference_values)));
						else
							EXPECT_TRUE(failed &&
						                    failed_cleanly(how, nr_thread));
					});
				EXPECT_GT(runs, 0);
			}
}

// What cost_search answers, its path owned.
struct search_answer {
	int steps = 0;
	double best_C = 0, best_accuracy = 0;
	std::unique_ptr<double, decltype(&free)> path{nullptr, &free};

	bool operator==(const search_answer &o) const
	{
		return steps == o.steps && best_C == o.best_C && best_accuracy == o.best_accuracy &&
		       std::equal(path.get(), path.get() + 2 * steps, o.path.get());
	}
};

search_answer search_on(const problem &prob, const parameter &param, int nr_thread)
{
	search_answer a;
	double *path = nullptr;
	a.steps =
		cost_search(&prob, &param, 3, 0, 1, nr_thread, &a.best_C, &a.best_accuracy, &path);
	a.path.reset(path);
	return a;
}

TEST_F(AllocationFailure, SearchForCOnBothEngines)
{
	const problem &prob = small_problem().prob;
	for (const int nr_thread : engines) {
		SCOPED_TRACE("threads " + std::to_string(nr_thread));
		const parameter param = make_param(L2R_L2LOSS_SVC);
		const search_answer reference = search_on(prob, param, nr_thread);
		ASSERT_GT(reference.steps, 1);
		const long runs = fail_each(
			[&] { return search_on(prob, param, nr_thread); },
			[&](const auto &answer, ending how, bool failed) {
				if (answer)
					EXPECT_TRUE(*answer == reference);
				else
					EXPECT_TRUE(failed && failed_cleanly(how, nr_thread));
			});
		EXPECT_GT(runs, 0);
	}
}

// save_model answers -1 when the file is not written whole, else 0 with
// the file of the undisturbed call (it may allocate nothing); load_model
// answers null, else the model of the file.
TEST_F(AllocationFailure, ModelFileWriteAndRead)
{
	const parameter param = make_param(MCSVM_CS);
	const model_ptr m(train_seeded(&small_problem().prob, &param, 1));
	const temp_file file, written;
	ASSERT_EQ(save_model(file.path.c_str(), m.get()), 0);
	const std::string reference = file.read();
	// The file holds the weights to 16 digits, not bit for bit.
	const model_ptr loaded(load_model(file.path.c_str()));
	fail_each([&] { return save_model(written.path.c_str(), m.get()); },
	          [&](const auto &answer, ending how, bool failed) {
			  ASSERT_TRUE(answer) << (int)how;
			  if (*answer == 0)
				  EXPECT_EQ(written.read(), reference);
			  else
				  EXPECT_TRUE(failed && *answer == -1);
		  });
	const long runs = fail_each([&] { return model_ptr(load_model(file.path.c_str())); },
	                            [&](const auto &answer, ending how, bool failed) {
					    ASSERT_TRUE(answer) << (int)how;
					    if (*answer)
						    EXPECT_TRUE(same_model(**answer, *loaded));
					    else
						    EXPECT_TRUE(failed);
				    });
	EXPECT_GT(runs, 0);
}

const char sparse_lines[] = "1 1:0.5 3:-2\n-1 2:0.001\n2\n1 1:1 2:2 3:3 4:4\n"
			    "3 4:0.25\n-1 1:-1 3:1\n2 2:0.5\n1 4:-4\n";

bool same_text(const sparse_text &a, const sparse_text &b)
{
	const size_t entries = a.row_start[a.l];
	return a.l == b.l && a.max_index == b.max_index && std::equal(a.y, a.y + a.l, b.y) &&
	       std::equal(a.row_start, a.row_start + a.l + 1, b.row_start) &&
	       std::equal(a.index, a.index + entries, b.index) &&
	       std::equal(a.value, a.value + entries, b.value);
}

bool is_empty(const sparse_text &t)
{
	return t.l == 0 && !t.y && !t.row_start && !t.index && !t.value && t.max_index == 0;
}

// The reader's answer: its status and message, and the instances.
struct read_answer {
	int status;
	std::string message;
	sparse_text_owner text;
};

// Chunks of 16 bytes: the file is read in several ranges on threads.
const size_t small_chunk = 16;

TEST_F(AllocationFailure, SparseTextReadSeriallyAndOnThreads)
{
	const temp_file file;
	file.write(sparse_lines);
	const std::string memory = "not enough memory to read " + file.path;
	const std::string threads_message = "cannot start the threads to read " + file.path;
	for (const int threads : {1, 3}) {
		SCOPED_TRACE("threads " + std::to_string(threads));
		char message[SPARSE_TEXT_MESSAGE_SIZE] = "";
		const auto read = [&] {
			sparse_text_owner text;
			const int status = read_sparse_text_parallel_in_chunks(
				file.path.c_str(), -1, threads, text.get(), message, sizeof message,
				small_chunk);
			return std::make_pair(status, std::move(text));
		};
		const auto reference = read();
		ASSERT_EQ(reference.first, 0) << message;
		const long runs = fail_each(read, [&](const auto &answer, ending how, bool failed) {
			ASSERT_TRUE(answer) << (int)how;
			const sparse_text &text = answer->second.text();
			if (answer->first == 0) {
				EXPECT_TRUE(same_text(text, reference.second.text()));
				return;
			}
			EXPECT_TRUE(failed);
			EXPECT_TRUE(is_empty(text));
			EXPECT_TRUE(message == memory ||
			            (threads > 1 && message == threads_message))
				<< message;
		});
		EXPECT_GT(runs, 0);
	}
}

// Pieces of four entries: the file is written in several pieces on
// threads.
const size_t small_piece = 4;

TEST_F(AllocationFailure, SparseTextWriteSeriallyAndOnThreads)
{
	const temp_file file, written;
	file.write(sparse_lines);
	sparse_text_owner text;
	char message[SPARSE_TEXT_MESSAGE_SIZE] = "";
	ASSERT_EQ(read_sparse_text(file.path.c_str(), 0, INT64_MAX, -1, text.get(), message,
	                           sizeof message),
	          0);
	const std::string memory = "not enough memory to write " + written.path;
	const std::string threads_message = "cannot start the threads to write " + written.path;
	for (const int threads : {1, 3}) {
		SCOPED_TRACE("threads " + std::to_string(threads));
		const long runs = fail_each(
			[&] {
				return write_sparse_text_parallel_in_pieces(
					written.path.c_str(), &text.text(), threads, message,
					sizeof message, small_piece);
			},
			[&](const auto &answer, ending how, bool failed) {
				ASSERT_TRUE(answer) << (int)how;
				if (*answer == 0) {
					EXPECT_EQ(written.read(), sparse_lines);
					return;
				}
				EXPECT_TRUE(failed);
				EXPECT_TRUE(message == memory ||
			                    (threads > 1 && message == threads_message))
					<< message;
			});
		EXPECT_GT(runs, 0);
	}
}

} // namespace
