// Every allocation of an extension module's call, and every thread it
// starts, failed in turn (failure_injection.h), the module running on the
// fake host (fake_host.h): the input conversion, the library's work and
// the answer building.  Each run must print one of the entry's messages
// on running out of memory and answer every output empty, or answer as
// the undisturbed call does where the failure was absorbed.  The host's
// own arrays are not counted: a host that cannot make one ends the call
// itself.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "failure_injection.h"
#include "fake_host.h"
#include "temp_file.h"

extern "C" {
void fitmex_entry(int, mxArray *[], int, const mxArray *[]);
void scoremex_entry(int, mxArray *[], int, const mxArray *[]);
void savemodel_entry(int, mxArray *[], int, const mxArray *[]);
void loadmodel_entry(int, mxArray *[], int, const mxArray *[]);
void readsparse_entry(int, mxArray *[], int, const mxArray *[]);
void writesparse_entry(int, mxArray *[], int, const mxArray *[]);
}

using failure_injection::ending;
using failure_injection::fail_each;

namespace {

// A dozen instances of three classes, by row and by column.
const std::vector<std::vector<double>> rows = {{0.5, 0, -2, 0}, {0, 1e-3, 0, 1}, {1.5, 0, 0, 0},
                                               {1, 2, 3, 4},    {0, 0, 0, 0.25}, {-1, 0, 1, 0},
                                               {0, 0.5, 0, 0},  {0, 0, 0, -4},   {2, 0, 0.5, 0},
                                               {0, 1, 1, 0},    {0, 0, 2, 1},    {1, 0, 0, 1}};
const std::vector<double> labels = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};

std::vector<std::vector<double>> transposed(const std::vector<std::vector<double>> &m)
{
	std::vector<std::vector<double>> t(m[0].size(), std::vector<double>(m.size()));
	for (size_t i = 0; i < m.size(); i++)
		for (size_t j = 0; j < m[i].size(); j++)
			t[j][i] = m[i][j];
	return t;
}

const char out_of_memory[] = "Error: out of memory\n";
// What std::system_error says of a thread that cannot start (EAGAIN).
const char no_thread[] = "Error: Resource temporarily unavailable\n";

// One call of an entry, and the messages it may end with when it runs
// out of memory, beside out_of_memory.
struct module_call {
	std::string name;
	fake_host::entry_function entry;
	int nlhs;
	std::vector<const mxArray *> inputs;
	std::set<std::string> messages;
	const temp_file *written = nullptr; // the file the call writes, if any
};

// Runs every k of the call: failed, one of its messages and every output
// empty; or the answer of the undisturbed call.
void fail_each_allocation(const module_call &c)
{
	SCOPED_TRACE(c.name);
	const fake_host::answer reference = fake_host::call(c.entry, c.nlhs, c.inputs);
	ASSERT_EQ(reference.printed.find("Error"), std::string::npos) << reference.printed;
	const std::string file = c.written ? c.written->read() : "";
	const long runs = fail_each(
		[&] { return fake_host::call(c.entry, c.nlhs, c.inputs); },
		[&](const auto &answer, ending how, bool failed) {
			ASSERT_TRUE(answer) << "the entry threw " << (int)how;
			const bool as_undisturbed =
				answer->printed == reference.printed &&
				std::equal(answer->outputs.begin(), answer->outputs.end(),
		                           reference.outputs.begin(),
		                           [](const auto &a, const auto &b) {
						   return fake_host::same(a.get(), b.get());
					   }) &&
				(!c.written || c.written->read() == file);
			if (as_undisturbed)
				return;
			EXPECT_TRUE(failed);
			EXPECT_TRUE(c.messages.count(answer->printed) ||
		                    answer->printed == out_of_memory)
				<< answer->printed;
			for (const auto &output : answer->outputs)
				EXPECT_TRUE(!output || fake_host::is_empty_double(output.get()));
		});
	EXPECT_GT(runs, 0);
}

TEST(ModuleAllocationFailure, EveryEntry)
{
	using fake_host::text;
	const fake_host::array y = fake_host::dense(labels.size(), 1, labels);
	const fake_host::array x = fake_host::sparse(rows);
	const fake_host::array x_col = fake_host::sparse(transposed(rows));
	const fake_host::array col = text("col");
	const fake_host::answer trained =
		fake_host::call(fitmex_entry, 1, {y.get(), x.get(), text("-s 0 -q").get()});
	const mxArray *model = trained.outputs[0].get();
	const temp_file model_file, data_file, written;
	const fake_host::array model_name = text(model_file.path), data_name = text(data_file.path),
			       written_name = text(written.path);
	fake_host::call(savemodel_entry, 0, {model_name.get(), model});
	fake_host::call(writesparse_entry, 0, {data_name.get(), y.get(), x.get()});
	const std::string read = "Error: not enough memory to read " + data_file.path + "\n";
	const std::string read_threads =
		"Error: cannot start the threads to read " + data_file.path + "\n";
	const std::string write = "Error: not enough memory to write " + written.path + "\n";
	const std::string write_threads =
		"Error: cannot start the threads to write " + written.path + "\n";

	const fake_host::array s4 = text("-s 4 -q"), s2_threads = text("-s 2 -q -n 3"),
			       s1 = text("-s 1 -q"), cross = text("-s 0 -v 3 -q"),
			       values = text("-s 0 -v 3 -b 1 -q -n 3"),
			       search = text("-s 2 -C -v 3 -c 256 -q -n 3"),
			       probability = text("-b 1 -n 3"), threads = text("-n 3");
	const module_call calls[] = {
		{"fitmex -s 4", fitmex_entry, 1, {y.get(), x.get(), s4.get()}, {}},
		{"fitmex -s 2 -n 3",
	         fitmex_entry,
	         1,
	         {y.get(), x.get(), s2_threads.get()},
	         {no_thread}},
		{"fitmex -s 1 col",
	         fitmex_entry,
	         1,
	         {y.get(), x_col.get(), s1.get(), col.get()},
	         {}},
		{"fitmex -v", fitmex_entry, 1, {y.get(), x.get(), cross.get()}, {}},
		{"fitmex -v values",
	         fitmex_entry,
	         4,
	         {y.get(), x.get(), values.get()},
	         {no_thread}},
		{"fitmex -C", fitmex_entry, 3, {y.get(), x.get(), search.get()}, {no_thread}},
		{"scoremex", scoremex_entry, 3, {y.get(), x.get(), model}, {}},
		{"scoremex -b 1 -n 3 col",
	         scoremex_entry,
	         3,
	         {y.get(), x_col.get(), model, probability.get(), col.get()},
	         {no_thread}},
		{"savemodel", savemodel_entry, 0, {written_name.get(), model}, {}, &written},
		{"loadmodel", loadmodel_entry, 1, {model_name.get()}, {}},
		{"readsparse", readsparse_entry, 2, {data_name.get()}, {read}},
		{"readsparse col -n 3",
	         readsparse_entry,
	         2,
	         {data_name.get(), col.get(), threads.get()},
	         {read, read_threads, no_thread}},
		{"writesparse",
	         writesparse_entry,
	         0,
	         {written_name.get(), y.get(), x.get()},
	         {write},
	         &written},
		{"writesparse col -n 3",
	         writesparse_entry,
	         0,
	         {written_name.get(), y.get(), x_col.get(), col.get(), threads.get()},
	         {write, write_threads},
	         &written},
	};
	for (const module_call &c : calls)
		fail_each_allocation(c);
}

} // namespace
