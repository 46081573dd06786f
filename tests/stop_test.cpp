// A call asked to stop: it ends with cancelled at its next poll, on both
// engines, in training, cross-validation, the search for C, the sparse
// text reader and writer, with its threads joined; a flag that is never
// set changes nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/engine_choice.h"
#include "engine/stop_flag.h"
#include "files/sparse_text.h"
#include "files/sparse_text_owner.h"
#include "files/sparse_text_reader.h"
#include "files/sparse_text_writer.h"
#include "fixtures.h"
#include "temp_file.h"
#include "training/cost_search.h"
#include "training/cross_validation.h"
#include "training/train_driver.h"

namespace {

// 0: the serial engine; 3: the parallel engine on three threads.
const int engines_tried[] = {0, 3};

// A host that asks to stop at its n-th question, and at every one after.
stop_flag::host_poll stop_at_question(int n)
{
	return [n, asked = 0]() mutable { return ++asked >= n; };
}

// Four classes, hard to separate with a tight tolerance, so that every
// solver makes many passes or iterations.
owned_problem hard_problem() { return owned_problem::random(3000, 20, {1, 2, 3, 4}, 7, 0.5); }

// A whole call of each kind, on the engine of nr_thread, polling stop.
using stoppable_call = void (*)(const problem &, const parameter &, int nr_thread, stop_flag &stop);

void train_call(const problem &prob, const parameter &param, int nr_thread, stop_flag &stop)
{
	engine_choice engines(1, nr_thread, &stop);
	const model_ptr m(train_on(&prob, &param, engines));
}

void validate_call(const problem &prob, const parameter &param, int nr_thread, stop_flag &stop)
{
	engine_choice engines(1, nr_thread, &stop);
	std::vector<int> target(prob.l);
	cross_validation_on(&prob, &param, 3, engines, target.data());
}

void search_call(const problem &prob, const parameter &param, int nr_thread, stop_flag &stop)
{
	engine_choice engines(1, nr_thread, &stop);
	double best_C, best_accuracy, *path = nullptr;
	cost_search_on(prob, param, 3, 0.25, engines, &best_C, &best_accuracy, &path);
	free(path);
}

const stoppable_call calls[] = {train_call, validate_call, search_call};

// Expects every kind of call, of every solver type on both engines, to end
// with cancelled when it polls the flag that make_flag gives it; each
// call gets a flag of its own.
template <class MakeFlag> void expect_every_call_cancelled(MakeFlag make_flag)
{
	const owned_problem data = hard_problem();
	const print_capture quiet;
	for (int type = L2R_LR; type <= L1R_LR; type++)
		for (const int nr_thread : engines_tried)
			for (const stoppable_call call : calls) {
				const std::unique_ptr<stop_flag> stop = make_flag();
				const parameter param = make_param(type, 1, 1e-9);
				EXPECT_THROW(call(data.prob, param, nr_thread, *stop), cancelled)
					<< "type " << type << ", " << nr_thread << " threads";
			}
}

TEST(StopFlag, ARequestBeforeTheCallEndsItWithCancelled)
{
	expect_every_call_cancelled([] {
		auto stop = std::make_unique<stop_flag>();
		stop->request();
		return stop;
	});
}

// The host answers "stop" only at its fifth question, so the call stops
// inside a solver (between passes, CG steps or blocks), not before its
// first task; a call that never polled there would run to its end.
TEST(StopFlag, AHostThatAsksDuringTheCallEndsItWithCancelled)
{
	expect_every_call_cancelled(
		[] { return std::make_unique<stop_flag>(stop_at_question(5)); });
}

// The flag set by another thread while the workers train ends the call;
// the pool is joined before it returns (ThreadSanitizer sees its threads).
TEST(StopFlag, ARequestFromAnotherThreadStopsTheWorkers)
{
	const owned_problem data = hard_problem();
	const print_capture quiet;
	for (const int nr_thread : engines_tried) {
		stop_flag stop;
		std::thread requester([&stop] {
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
			stop.request();
		});
		// The Crammer-Singer solver at this tolerance runs to its pass
		// limit, far longer than the wait.
		EXPECT_THROW(train_call(data.prob, make_param(MCSVM_CS, 1, 1e-12), nr_thread, stop),
		             cancelled);
		requester.join();
	}
}

// The host is asked on the calling thread alone, also while it waits for
// the workers; the workers see its answer through the flag.
TEST(StopFlag, OnlyTheCallingThreadAsksTheHostAlsoWhileItWaits)
{
	const std::thread::id caller = std::this_thread::get_id();
	std::atomic<bool> asked_elsewhere{false};
	stop_flag stop([&] {
		if (std::this_thread::get_id() != caller)
			asked_elsewhere = true;
		return true;
	});
	thread_pool pool(4, &stop);
	pool.for_each(8, [&](int) {
		if (std::this_thread::get_id() == caller)
			return;
		while (!stop.requested())
			std::this_thread::yield();
	});
	EXPECT_FALSE(asked_elsewhere);
	EXPECT_TRUE(stop.requested());
}

TEST(StopFlag, AFlagNeverSetChangesNoModel)
{
	const owned_problem data = hard_problem();
	const print_capture quiet;
	for (int type = L2R_LR; type <= L1R_LR; type++)
		for (const int nr_thread : engines_tried) {
			const parameter param = make_param(type, 1, 0.01);
			const model_ptr plain(
				nr_thread ? train_parallel(&data.prob, &param, 1, nr_thread)
					  : train_seeded(&data.prob, &param, 1));
			stop_flag stop([] { return false; });
			engine_choice engines(1, nr_thread, &stop);
			const model_ptr polled(train_on(&data.prob, &param, engines));
			const size_t size =
				(size_t)weight_rows(plain.get()) * weight_columns(plain.get());
			EXPECT_EQ(std::vector<double>(plain->w, plain->w + size),
			          std::vector<double>(polled->w, polled->w + size))
				<< "type " << type << ", " << nr_thread << " threads";
		}
}

// A file of many chunks and many pieces: lines of 1 KiB-chunk reads and
// writes of 64-entry pieces.
std::string many_lines()
{
	std::string text;
	for (int i = 0; i < 2000; i++)
		text += std::to_string(i % 3) + " 1:0.5 2:" + std::to_string(i) + " 7:-1\n";
	return text;
}

// On one thread the host is asked at every chunk; on several, the calling
// thread may read none of the file's ranges and wait no longer than the
// others take, so the request comes at the first question, as the batch
// of ranges is handed in, and every range stops at its first chunk.
TEST(StopFlag, TheReaderStopsBetweenChunksOnOneOrSeveralThreads)
{
	const temp_file file;
	file.write(many_lines());
	for (const auto &[threads, question] : {std::pair{1, 3}, std::pair{4, 1}}) {
		stop_flag stop(stop_at_question(question));
		sparse_text_owner text;
		char message[SPARSE_TEXT_MESSAGE_SIZE];
		EXPECT_THROW(read_sparse_text_parallel_in_chunks(file.path.c_str(), -1, threads,
		                                                 text.get(), message,
		                                                 sizeof message, 1024, &stop),
		             cancelled)
			<< threads << " threads";
		EXPECT_EQ(text.text().l, 0u);
	}
}

TEST(StopFlag, TheWriterStopsBetweenPiecesOnOneOrSeveralThreads)
{
	const temp_file source, target;
	source.write(many_lines());
	sparse_text_owner text;
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	ASSERT_EQ(read_sparse_text(source.path.c_str(), 0, INT64_MAX, -1, text.get(), message,
	                           sizeof message),
	          0);
	for (const int threads : {1, 4}) {
		stop_flag stop(stop_at_question(3));
		EXPECT_THROW(write_sparse_text_parallel_in_pieces(target.path.c_str(), &text.text(),
		                                                  threads, message, sizeof message,
		                                                  64, &stop),
		             cancelled)
			<< threads << " threads";
	}
}

} // namespace
