// A file or a folder of its own in the test directory, for tests of file
// readers and writers.
#ifndef TESTS_TEMP_FILE_H
#define TESTS_TEMP_FILE_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string file_text(const std::string &path)
{
	std::ostringstream text;
	text << std::ifstream(path, std::ios::binary).rdbuf();
	return text.str();
}

// A file name of its own in the test directory, removed at the end.
struct temp_file {
	std::string path;

	temp_file()
	{
		static int counter = 0;
		path = testing::TempDir() + "linear_test_" + std::to_string(getpid()) + "_" +
		       std::to_string(counter++);
	}
	~temp_file() { std::remove(path.c_str()); }
	temp_file(const temp_file &) = delete;
	temp_file &operator=(const temp_file &) = delete;

	void write(const std::string &text) const { std::ofstream(path, std::ios::binary) << text; }
	std::string read() const { return file_text(path); }
};

// A folder of its own, removed with all it holds at the end.
struct scratch_dir {
	std::string path;

	scratch_dir()
	{
		std::string name = testing::TempDir() + "linear_test_XXXXXX";
		path = mkdtemp(name.data()) ? name : "";
		EXPECT_FALSE(path.empty());
	}
	~scratch_dir() { std::filesystem::remove_all(path); }
	scratch_dir(const scratch_dir &) = delete;
	scratch_dir &operator=(const scratch_dir &) = delete;

	std::string operator/(const std::string &name) const { return path + "/" + name; }
};

#endif
