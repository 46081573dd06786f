// The sparse text reader and writer: what the reader takes, every
// malformed line with its message and line number, byte ranges that read
// every line once, the same answer on threads, round trips bit for bit,
// the writer's own text and refusals, and independence from the locale.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "comma_locale.h"
#include "failed_write.h"
#include "files/sparse_text.h"
#include "files/sparse_text_reader.h"
#include "files/sparse_text_writer.h"
#include "temp_file.h"

namespace {

using row = std::vector<std::pair<int, double>>;

// Instances owned by the test, compared bit for bit.
struct instances {
	// Holds one label per row, so y[i] belongs to x[i]. Both vectors must have the same length,
	// because text_view takes the instance count from y and the row bounds from x.
	std::vector<int> y;
	std::vector<row> x;
	// Cannot be worked out from x when the reader dropped zeros: "1 2:0 5:-0 7:0.0e5" gives an
	// empty row and a max_index of 7.
	int max_index = 0;

	// Joins the parts in call order, so parts read from successive byte ranges must be appended in
	// file order to compare equal with a read of the whole file.
	void append(const instances &part)
	{
		y.insert(y.end(), part.y.begin(), part.y.end());
		x.insert(x.end(), part.x.begin(), part.x.end());
		max_index = std::max(max_index, part.max_index);
	}
};

// Comparing bit patterns tells -0.0 from 0.0, which == would call equal, and shows a rounding
// error in the last place. memcpy reads the representation without breaking the aliasing rules.
uint64_t bits(double v)
{
	uint64_t b;
	memcpy(&b, &v, sizeof b);
	return b;
}

bool same(const instances &a, const instances &b)
{
	// The row counts are compared first because the loop below indexes b.x with positions taken
	// from a.x. The length check inside the loop does the same for the entries of a row.
	if (a.y != b.y || a.x.size() != b.x.size() || a.max_index != b.max_index)
		return false;
	for (size_t i = 0; i < a.x.size(); i++) {
		if (a.x[i].size() != b.x[i].size())
			return false;
		for (size_t k = 0; k < a.x[i].size(); k++)
			if (a.x[i][k].first != b.x[i][k].first ||
			    bits(a.x[i][k].second) != bits(b.x[i][k].second))
				return false;
	}
	return true;
}

// The compressed rows of a sparse_text, with its arrays released.
instances take(sparse_text &text)
{
	instances out;
	out.y.assign(text.y, text.y + text.l);
	// Every instance gets its row before any entry is copied, so an instance without entries still
	// appears as an empty row.
	for (size_t i = 0; i < text.l; i++)
		out.x.emplace_back();
	// Row i covers the half-open span from row_start[i] to row_start[i + 1], so row_start needs l
	// + 1 elements. With l = 0 neither loop looks at the arrays.
	for (size_t i = 0; i < text.l; i++)
		for (size_t k = text.row_start[i]; k < text.row_start[i + 1]; k++)
			out.x[i].push_back({text.index[k], text.value[k]});
	out.max_index = text.max_index;
	// The arrays may be released only here, after the copies above. The caller must not use the
	// pointers of text afterwards.
	free_sparse_text_content(&text);
	return out;
}

// On success message is empty, and on failure read is empty. Tests can therefore compare both
// fields of two results without first asking which way the reads went.
struct read_result {
	bool ok;
	std::string message;
	instances read;
};

// The answer of a read that returned status.
read_result result_of(int status, sparse_text &text, const char *message)
{
	// The message buffer is looked at only in this branch. The null checks also explain why
	// nothing is released here, while a successful read passes through take, which frees its
	// arrays.
	if (status != 0) {
		// A failed read hands over nothing.
		EXPECT_EQ(text.l, 0u);
		EXPECT_EQ(text.y, nullptr);
		EXPECT_EQ(text.row_start, nullptr);
		EXPECT_EQ(text.index, nullptr);
		EXPECT_EQ(text.value, nullptr);
		return {false, message, {}};
	}
	return {true, "", take(text)};
}

// An nr_feature of -1 sets no feature limit, while 0 is a real limit that rejects even index 1.
// The chunk size is a parameter so that a short test file can still be split in the middle of
// lines and numbers.
read_result read_range(const std::string &path, int64_t begin, int64_t end, int nr_feature = -1,
                       size_t chunk = sparse_text_chunk)
{
	sparse_text text;
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	const int status = read_sparse_text_in_chunks(path.c_str(), begin, end, nr_feature, &text,
	                                              message, sizeof message, chunk);
	return result_of(status, text, message);
}

read_result read_on_threads(const std::string &path, int threads, int nr_feature, size_t chunk)
{
	sparse_text text;
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	const int status = read_sparse_text_parallel_in_chunks(
		path.c_str(), nr_feature, threads, &text, message, sizeof message, chunk);
	return result_of(status, text, message);
}

read_result read_file(const std::string &path, int nr_feature = -1,
                      size_t chunk = sparse_text_chunk)
{
	// INT64_MAX lies beyond the end of any test file, so the range covers the whole file without
	// asking for its size.
	return read_range(path, 0, INT64_MAX, nr_feature, chunk);
}

read_result read_text(const std::string &text, int nr_feature = -1)
{
	// The file is removed when this function returns. The result stays valid because it owns
	// copies of everything that was read.
	const temp_file file;
	file.write(text);
	return read_file(file.path, nr_feature);
}

// The writer's view of instances; the vectors live as long as the view.
struct text_view {
	// Starts with 0 and gains one element per row, which gives the l + 1 bounds. Rows of two and
	// zero entries make {0, 2, 2}.
	std::vector<size_t> row_start{0};
	std::vector<int> index;
	std::vector<double> value;
	sparse_text text{};

	// The labels are not copied: text.y points into the argument, which must outlive the view. A
	// copied view would still point into the vectors of the original, so pass it by reference.
	explicit text_view(instances &in)
	{
		for (const row &r : in.x) {
			for (const auto &[j, v] : r) {
				index.push_back(j);
				value.push_back(v);
			}
			row_start.push_back(index.size());
		}
		// The pointers are taken only after the last push_back, since a growing vector moves its
		// elements and would leave them dangling.
		text = {in.y.size(), in.y.data(), row_start.data(), index.data(), value.data(), 0};
	}
};

// The writer's message, empty when it wrote the file; on several threads
// the instances are cut into pieces of 7 entries.
std::string write_error(instances in, const std::string &path, int threads = 1)
{
	// The view needs instances it can take a mutable pointer from, which is why this function
	// receives its own copy. That also lets callers pass constant cases.
	const text_view view(in);
	char message[SPARSE_TEXT_MESSAGE_SIZE];
	const int status =
		threads == 1
			? write_sparse_text(path.c_str(), &view.text, message, sizeof message)
			: write_sparse_text_parallel_in_pieces(path.c_str(), &view.text, threads,
	                                                       message, sizeof message, 7);
	return status == 0 ? "" : message;
}

std::string written_text(instances in)
{
	const temp_file file;
	// EXPECT rather than ASSERT, because an ASSERT can only be used in a function returning void.
	// After a failed write the caller still gets whatever the file holds.
	EXPECT_EQ(write_error(in, file.path), "");
	return file.read();
}

TEST(SparseTextReader, TakesTheFormatWithItsVariants)
{
	// The smallest positive double, about 4.94e-324. The case 4:3e-324 also expects it: 3e-324 is
	// more than half of that, so it rounds up to it and not down to zero.
	const double tiny = std::numeric_limits<double>::denorm_min();
	const double max = std::numeric_limits<double>::max();
	const struct {
		const char *name;
		std::string text;
		int nr_feature;
		// Braces follow the field order y, x, max_index. In the first case {1, -1} are the labels,
		// the first row has two entries, the second row is {}, and 3 is the largest index.
		instances expected;
	} cases[] = {
		{"plain", "1 1:0.5 3:-2\n-1\n", -1, {{1, -1}, {{{1, 0.5}, {3, -2}}, {}}, 3}},
		{"empty file", "", -1, {{}, {}, 0}},
		{"Windows line ends",
	         "1 1:0.5\r\n2 2:1\r\n",
	         -1,
	         {{1, 2}, {{{1, 0.5}}, {{2, 1}}}, 2}},
		{"no final newline", "1 1:0.5\n2 2:1", -1, {{1, 2}, {{{1, 0.5}}, {{2, 1}}}, 2}},
		{"blank and comment lines",
	         "\n \t\n# note\r\n1 1:1 # after\n  # indented\n2 2:1#tight\n",
	         -1,
	         {{1, 2}, {{{1, 1}}, {{2, 1}}}, 2}},
		{"only comments", "# one\n#two", -1, {{}, {}, 0}},
		{"blanks around tokens",
	         "  +1\t 1:+0.5  2:.25\t\n-0 3:5. \f\v\n",
	         -1,
	         {{1, 0}, {{{1, 0.5}, {2, 0.25}}, {{3, 5}}}, 3}},
		{"labels of integral value", "2.0\n-7e0\n+3\n", -1, {{2, -7, 3}, {{}, {}, {}}, 0}},
		{"extreme labels",
	         "-2147483648\n2147483647\n",
	         -1,
	         {{INT_MIN, INT_MAX}, {{}, {}}, 0}},
		{"zeros dropped, their indices counted",
	         "1 2:0 5:-0 7:0.0e5\n",
	         -1,
	         {{1}, {{}}, 7}},
		{"number forms",
	         "1 1:1E3 2:-2.5e-3 3:4.9406564584124654e-324 4:3e-324 5:-1.7976931348623157e308\n",
	         -1,
	         {{1}, {{{1, 1000}, {2, -2.5e-3}, {3, tiny}, {4, tiny}, {5, -max}}}, 5}},
		{"largest index", "1 2147483646:1\n", -1, {{1}, {{{2147483646, 1}}}, 2147483646}},
		{"feature count reached", "1 4:1\n", 4, {{1}, {{{4, 1}}}, 4}},
		{"feature count zero", "5\n", 0, {{5}, {{}}, 0}},
	};
	for (const auto &c : cases) {
		const read_result r = read_text(c.text, c.nr_feature);
		EXPECT_TRUE(r.ok) << c.name << ": " << r.message;
		EXPECT_TRUE(same(r.read, c.expected)) << c.name;
	}
}

TEST(SparseTextReader, NamesTheFileTheLineAndWhatWasWrong)
{
	const struct {
		std::string line;
		int nr_feature;
		// The text expected after the path and line number. A quoted token is made printable and
		// short: the byte \x01 shows as "?", and a token of 51 characters is cut to 40 followed by
		// "...". Zero values get no exemption, so "3:0 2:1" breaks the order and "5:0" exceeds a
		// limit of 4.
		std::string what;
	} cases[] = {
		{"1 2:1 x", -1, "missing colon in \"x\""},
		{"1 2:1 3", -1, "missing colon in \"3\""},
		{"1 a:1", -1, "index \"a\" is not a positive integer"},
		{"1 0:1", -1, "index \"0\" is not a positive integer"},
		{"1 -2:1", -1, "index \"-2\" is not a positive integer"},
		{"1 :1", -1, "index \"\" is not a positive integer"},
		{"1 2147483647:1", -1,
	         "index \"2147483647\" is beyond the largest index 2147483646"},
		{"1 99999999999999999999999:1", -1,
	         "index \"99999999999999999999999\" is beyond the largest index 2147483646"},
		{"1 3:1 2:1", -1, "indices not ascending: 2 after 3"},
		{"1 3:1 3:2", -1, "indices not ascending: 3 after 3"},
		{"1 3:0 2:1", -1, "indices not ascending: 2 after 3"},
		{"1 2:abc", -1, "value \"abc\" does not parse"},
		{"1 2:", -1, "value \"\" does not parse"},
		{"1 2:0,5", -1, "value \"0,5\" does not parse"},
		{"1 2:1:3", -1, "value \"1:3\" does not parse"},
		{"1 2:+-1", -1, "value \"+-1\" does not parse"},
		{"1 2:0x1p3", -1, "value \"0x1p3\" does not parse"},
		{"1 2:1\x01", -1, "value \"1?\" does not parse"},
		{"1 2:" + std::string(50, '7') + "x", -1,
	         "value \"" + std::string(40, '7') + "...\" does not parse"},
		{"1 2:1e400", -1, "value \"1e400\" is out of the range of double"},
		{"1 2:-1e-400", -1, "value \"-1e-400\" is out of the range of double"},
		{"1 2:inf", -1, "value \"inf\" is not a finite number"},
		{"1 2:-nan", -1, "value \"-nan\" is not a finite number"},
		{"1.5 2:1", -1, "label \"1.5\" is not an integer"},
		{"one 2:1", -1, "label \"one\" is not an integer"},
		{"2:1 3:1", -1, "label \"2:1\" is not an integer"},
		{"nan", -1, "label \"nan\" is not an integer"},
		{"3000000000 2:1", -1, "label \"3000000000\" is beyond the 32-bit integer range"},
		{"-2147483649", -1, "label \"-2147483649\" is beyond the 32-bit integer range"},
		{"1e10", -1, "label \"1e10\" is beyond the 32-bit integer range"},
		{"1 5:1", 4, "index 5 is above the number of features given, 4"},
		{"1 5:0", 4, "index 5 is above the number of features given, 4"},
		{"1 1:1", 0, "index 1 is above the number of features given, 0"},
	};
	// The malformed line is the fourth: blank, comment and CRLF lines
	// before it count.
	const temp_file file;
	for (const auto &c : cases) {
		// Each write replaces the previous content of the same file. The good line after the
		// malformed one shows that valid text further on does not rescue the read.
		file.write("1\n\n# comment\r\n" + c.line + "\n2 1:1\n");
		const read_result r = read_file(file.path, c.nr_feature);
		EXPECT_FALSE(r.ok) << c.line;
		EXPECT_EQ(r.message, file.path + ":4: " + c.what);
	}
}

TEST(SparseTextReader, NamesAFileThatCannotBeRead)
{
	// The directory is missing, not just the file, so the open fails with the system's "No such
	// file or directory" text.
	const std::string missing = testing::TempDir() + "no_such_directory/data.txt";
	EXPECT_EQ(read_file(missing).message,
	          "cannot open " + missing + ": No such file or directory");

	// A message too long for the buffer loses the start of the file name.
	sparse_text text;
	// Has room for 59 characters and the terminating null. The helpers above use a buffer of their
	// own, so this test calls the reader directly.
	char message[60];
	ASSERT_EQ(
		read_sparse_text(missing.c_str(), 0, INT64_MAX, -1, &text, message, sizeof message),
		-1);
	// Of the 59 characters, "cannot open " takes 12, the reason with its colon 27 and the dots 3,
	// leaving 17 for the path. Its last 17 characters are "irectory/data.txt", whatever the test
	// directory is called.
	const std::string kept = missing.substr(missing.size() - (59 - 12 - 27 - 3));
	EXPECT_EQ(std::string(message), "cannot open ..." + kept + ": No such file or directory");
}

// Lines of every kind, one longer than the small chunks below.
std::string mixed_lines()
{
	// The finished text has nine lines, five of them instances with labels 1, -1, 2, 3 and 4, and
	// no final newline. The tests below rely on both counts, so a change here means changing the
	// 5u and the ":10:" they expect.
	std::string text =
		"1 1:0.5 3:2\n\n# a comment line\n-1 2:1e-3 # trailing\r\n  +2\t4:-7.25  \n3";
	for (int j = 1; j <= 40; j++)
		text += " " + std::to_string(j) + ":0.125";
	return text + "\n\r\n\n4 1:1";
}

TEST(SparseTextReader, ByteRangesReadEveryLineOnce)
{
	const temp_file file;
	const std::string text = mixed_lines();
	file.write(text);
	const int64_t size = (int64_t)text.size();
	// Chunks of 1 and 7 bytes put chunk borders inside numbers, comments and CRLF pairs. The
	// library's own chunk size is tried as well.
	for (const size_t chunk : {(size_t)1, (size_t)7, sparse_text_chunk}) {
		const read_result whole = read_file(file.path, -1, chunk);
		ASSERT_TRUE(whole.ok) << whole.message;
		ASSERT_EQ(whole.read.y.size(), 5u);
		// Every cut a, with b = a (two ranges and an empty one); with one
		// chunk size also a sample of later cuts b.
		const int64_t step = chunk == 7 ? 11 : size + 2;
		// Runs to one past the file size, so cuts exactly at the end and beyond it are tried too.
		for (int64_t a = 0; a <= size + 1; a++) {
			for (int64_t b = a; b <= size + 1; b += step) {
				instances joined;
				for (const auto &[begin, end] :
				     {std::pair<int64_t, int64_t>{0, a}, {a, b}, {b, INT64_MAX}}) {
					const read_result part =
						read_range(file.path, begin, end, -1, chunk);
					ASSERT_TRUE(part.ok) << part.message;
					// A line read by two ranges or by none would change the number of labels or
					// rows, so comparing the joined parts with the whole read catches both.
					joined.append(part.read);
				}
				ASSERT_TRUE(same(joined, whole.read))
					<< a << " " << b << " " << chunk;
			}
		}
	}
}

TEST(SparseTextReader, OnlyTheRangeWithTheBadLineFailsAndCountsFromTheFileStart)
{
	const temp_file file;
	// The added newline ends the last line of mixed_lines, which has none. Without it "5 7" would
	// continue that line instead of being the tenth.
	const std::string good = mixed_lines() + "\n";
	const std::string text = good + "5 7\n6 1:1\n";
	file.write(text);
	const std::string message = file.path + ":10: missing colon in \"7\"";
	ASSERT_EQ(read_file(file.path).message, message);
	// The offset of the first byte of "5 7", since everything before it is good.
	const int64_t bad_line = (int64_t)good.size();
	for (const size_t chunk : {(size_t)3, sparse_text_chunk})
		for (int64_t a = 0; a <= (int64_t)text.size(); a++) {
			const read_result first = read_range(file.path, 0, a, -1, chunk);
			const read_result second = read_range(file.path, a, INT64_MAX, -1, chunk);
			// A line belongs to the range that holds its first byte. A cut at a = bad_line leaves
			// it to the second range; at bad_line + 1 the first range has it and reads on past its
			// own end to finish the line.
			const bool first_has_it = bad_line < a;
			EXPECT_EQ(first.ok, !first_has_it) << a;
			EXPECT_EQ(second.ok, first_has_it) << a;
			EXPECT_EQ(first_has_it ? first.message : second.message, message) << a;
		}
}

TEST(SparseTextReader, ReadsOnThreadsWhatOneReadGives)
{
	const std::string good = mixed_lines() + "\n";
	const struct {
		const char *name;
		std::string text;
		int nr_feature;
	} cases[] = {
		{"good lines", good, -1},
		{"empty file", "", -1},
		{"bad lines at the start and the end", "1 2\n" + good + "5 1:x\n", -1},
		{"two bad lines in the middle", good + "5 7\n" + good + "6 1:0,5\n" + good, -1},
		{"an index above the feature count", good + good, 39},
	};
	const temp_file file;
	for (const auto &c : cases) {
		file.write(c.text);
		// This read is the reference for success, message and content alike. With two bad lines
		// the threads must settle on the one reported here, whichever of them finishes first.
		const read_result serial = read_file(file.path, c.nr_feature);
		for (const size_t chunk : {(size_t)1, (size_t)5, sparse_text_chunk})
			for (const int threads : {1, 2, 3, 8}) {
				const read_result r =
					read_on_threads(file.path, threads, c.nr_feature, chunk);
				EXPECT_EQ(r.ok, serial.ok)
					<< c.name << " " << chunk << " " << threads;
				EXPECT_EQ(r.message, serial.message) << c.name;
				EXPECT_TRUE(same(r.read, serial.read)) << c.name;
			}
	}
	const std::string missing = testing::TempDir() + "no_such_directory/data.txt";
	// A file that cannot be opened must also give the same single message, however many threads
	// were asked for.
	EXPECT_EQ(read_on_threads(missing, 4, -1, 1).message, read_file(missing).message);
}

TEST(SparseTextReader, RefusesARangeBeforeTheFile)
{
	const temp_file file;
	file.write("1 1:1\n");
	EXPECT_EQ(read_range(file.path, -1, 5).message,
	          file.path + ": a byte range cannot start or end before the file");
	EXPECT_TRUE(read_range(file.path, 4, 2).read.y.empty());
	// A start beyond the six bytes of this file is no error. Callers can cut a file into ranges
	// without keeping each cut inside it.
	EXPECT_TRUE(read_range(file.path, 100, INT64_MAX).ok);
}

// Finite non-zero doubles of every exponent, from random bit patterns.
std::vector<double> random_doubles(size_t count)
{
	// The fixed seed makes every run produce the same values, so a failure can be repeated.
	std::mt19937_64 generator(7);
	std::vector<double> values;
	while (values.size() < count) {
		const uint64_t b = generator();
		double v;
		memcpy(&v, &b, sizeof v);
		// Infinities and NaNs are left out because the writer refuses them, and zeros because it
		// omits them, so neither could be read back as the same entry.
		if (std::isfinite(v) && v != 0)
			values.push_back(v);
	}
	return values;
}

struct named_instances {
	const char *name;
	instances in;
};

// Instances to write: extreme and random values, rows without entries,
// and a row longer than a buffer.
std::vector<named_instances> instances_to_write()
{
	const double max = std::numeric_limits<double>::max();
	const double smallest_normal = std::numeric_limits<double>::min();
	const double tiny = std::numeric_limits<double>::denorm_min();
	// The index 2147483646 is the largest the reader accepts. The subnormal values, such as
	// 5e-310, have fewer significant bits than normal doubles.
	instances extremes{{INT_MIN, INT_MAX, 0},
	                   {{{1, max}, {2, -max}, {3, smallest_normal}, {4, tiny}, {5, -tiny}},
	                    {{6, 0.1}, {7, 1.0 / 3}, {8, 1e22}, {9, 123456789.125}, {10, -1e-300}},
	                    {{11, 5e-310}, {2147483646, 1}}},
	                   2147483646};
	instances random{{}, {}, 0};
	const std::vector<double> values = random_doubles(3000);
	// Makes 100 rows of 30 entries with labels from -1000 to 1970 in steps of 30. The number of
	// values must stay a multiple of 30, or the inner loop would read past their end.
	for (size_t i = 0; i < values.size(); i += 30) {
		random.y.push_back((int)i - 1000);
		random.x.emplace_back();
		for (size_t k = i; k < i + 30; k++)
			random.x.back().push_back({(int)(k - i) * 3 + 1, values[k]});
	}
	// The last entry of a row has k - i = 29, hence index 29 * 3 + 1 = 88. Change this together
	// with the row length or the index formula.
	random.max_index = 88;
	// More text than a buffer of the writer holds, in one line.
	instances long_row{{5}, {{}}, 60000};
	const std::vector<double> long_values = random_doubles(60000);
	for (int j = 0; j < 60000; j++)
		long_row.x[0].push_back({j + 1, long_values[(size_t)j]});
	// The order matters: AFailedWriteKeepsTheOldFile picks "random bits" by its position, 5. Each
	// max_index must equal the largest index in its rows, because the file does not store it and
	// the reader derives it again.
	return {
		{"no instances", {{}, {}, 0}},
		{"instances without entries", {{3, -1}, {{}, {}}, 0}},
		{"one instance", {{1}, {{{1, 0.5}, {2, -2}, {40, 3}}}, 40}},
		{"one feature", {{1, 2, 1}, {{{1, 2}}, {{1, -4}}, {{1, 8}}}, 1}},
		{"extremes", extremes},
		{"random bits", random},
		{"a long row", long_row},
	};
}

TEST(SparseText, WrittenInstancesReadBackBitForBit)
{
	const std::vector<named_instances> cases = instances_to_write();
	const temp_file file;
	for (const auto &c : cases) {
		ASSERT_EQ(write_error(c.in, file.path), "") << c.name;
		// The file is written once and read with each chunk size, so a mismatch at only one size
		// points to the reader's handling of chunk borders.
		for (const size_t chunk : {(size_t)1, (size_t)5, sparse_text_chunk}) {
			const read_result r = read_file(file.path, -1, chunk);
			EXPECT_TRUE(r.ok) << c.name << ": " << r.message;
			EXPECT_TRUE(same(r.read, c.in)) << c.name << ", chunk " << chunk;
		}
	}
}

TEST(SparseTextWriter, WritesOnThreadsTheFileOfOneThread)
{
	const temp_file file;
	// The reference is not const because text_view needs mutable instances.
	for (auto &c : instances_to_write()) {
		const std::string serial = written_text(c.in);
		text_view view(c.in);
		// Neither the piece size nor the number of threads may show in the output. Each write goes
		// to the same path and is compared with the serial text before the next one replaces it.
		for (const size_t piece : {(size_t)1, (size_t)7, sparse_text_piece_entries})
			for (const int threads : {2, 3, 8}) {
				char message[SPARSE_TEXT_MESSAGE_SIZE];
				ASSERT_EQ(write_sparse_text_parallel_in_pieces(
						  file.path.c_str(), &view.text, threads, message,
						  sizeof message, piece),
				          0)
					<< message;
				EXPECT_EQ(file.read(), serial)
					<< c.name << " " << piece << " " << threads;
			}
	}
}

TEST(SparseTextWriter, WritesIntegersAndShortestValuesAndLeavesOutZeros)
{
	// Indices 4 and 5 carry 0 and -0.0 and are missing from the expected text. The value 0.1 comes
	// out as "0.1" and not with 17 digits, since the shortest text that reads back to the same
	// double is enough.
	instances in{{1, -1, 7},
	             {{{1, 0.5}, {3, -2}, {4, 0}}, {{2, 1e-5}, {5, -0.0}}, {{6, 1e22}, {8, 0.1}}},
	             0};
	EXPECT_EQ(written_text(in), "1 1:0.5 3:-2\n-1 2:1e-05\n7 6:1e+22 8:0.1\n");
}

TEST(SparseTextWriter, RefusesWhatTheReaderWouldRefuseAndWritesNothing)
{
	const struct {
		instances in;
		// Instances are numbered from 1 in these messages, so the fault in the second row of the
		// first case is reported as instance 2.
		std::string what;
	} cases[] = {
		{{{1, 2}, {{{1, 1}}, {{2, 1}, {2, 1}}}, 0},
	         "instance 2 has an index 2 not above the one before"},
		{{{1}, {{{3, 1}, {1, 1}}}, 0},
	         "instance 1 has an index 1 not above the one before"},
		{{{1}, {{{0, 1}}}, 0}, "instance 1 has an index 0 that is not positive"},
		{{{1}, {{{-4, 1}}}, 0}, "instance 1 has an index -4 that is not positive"},
		{{{1}, {{{1, INFINITY}}}, 0}, "instance 1 has a value that is not a finite number"},
		{{{1}, {{{1, NAN}}}, 0}, "instance 1 has a value that is not a finite number"},
	};
	for (const auto &c : cases) {
		// A temp_file only chooses a name and creates nothing. With a new one for each case, a
		// file found afterwards can only have come from the refused write.
		const temp_file file;
		EXPECT_EQ(write_error(c.in, file.path),
		          "cannot write " + file.path + ": " + c.what);
		EXPECT_FALSE(std::filesystem::exists(file.path)) << c.what;
	}

	// With no instances there is no content to refuse, so the message can only come from the path.
	instances none{{}, {}, 0};
	const std::string missing = testing::TempDir() + "no_such_directory/data.txt";
	EXPECT_EQ(write_error(none, missing),
	          "cannot write " + missing + ": No such file or directory");
	// This device exists on Linux but not on every platform. Writes to it fail for lack of space,
	// and the one instance makes sure there are bytes to write.
	if (std::filesystem::exists("/dev/full")) {
		instances one{{1}, {{{1, 0.5}}}, 0};
		EXPECT_EQ(write_error(one, "/dev/full"),
		          "cannot write /dev/full: No space left on device");
	}
}

// Each failure, on one thread and on several, leaves the old file as it
// was and names the file and the reason.
TEST(SparseTextWriter, AFailedWriteKeepsTheOldFile)
{
	const instances random = instances_to_write()[5].in;
	// Makes sure the text is far larger than file_size_limit. ASSERT ends the test at once if the
	// chosen case is too small to exercise the failures.
	ASSERT_GT(written_text(random).size(), 4 * file_size_limit);
	for (const write_failure &failure : write_failures)
		for (const int threads : {1, 3}) {
			// Adds the failure and the thread count to every message raised in this scope,
			// including those from inside expect_kept, which knows nothing of the thread count.
			SCOPED_TRACE(std::string(failure.what) + ", threads " +
			             std::to_string(threads));
			const failing_write scene(failure);
			EXPECT_EQ(scene.in_child([&](const std::string &target) {
				return write_error(random, target, threads);
			}),
			          scene.message(""));
			scene.expect_kept();
		}
}

TEST_F(CommaLocale, ReadsAndWritesDecimalPoints)
{
	// Formatting that followed a comma locale would write 0,5, which the reader rejects as a value
	// that does not parse. The negative exponent checks the longer number form as well.
	instances in{{1}, {{{1, 0.5}, {2, -1.5e-05}}}, 2};
	EXPECT_EQ(written_text(in), "1 1:0.5 2:-1.5e-05\n");
	// Reads a literal text rather than the writer's output, so a writer and a reader that both
	// used commas could not hide each other's mistake.
	const read_result r = read_text("1 1:0.5 2:-1.5e-05\n");
	EXPECT_TRUE(same(r.read, in));
}

} // namespace
