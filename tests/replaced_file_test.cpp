// Files replaced whole or not at all: the permission bits a replaced file
// keeps and a new file gets, links followed to their file, what is no
// regular file (the standard output among them) written directly, and two writers at once, while a
// reader watches, leaving one whole file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "failed_write.h"
#include "files/replaced_file.h"
#include "temp_file.h"

namespace {

// Replaces the file with text; false when that failed.
bool replace(const std::string &file_name, const std::string &text)
{
	replaced_file file(file_name.c_str());
	return file.is_open() && fputs(text.c_str(), file.get()) >= 0 && file.commit();
}

mode_t mode_of(const std::string &path)
{
	struct stat status {};
	EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
	return status.st_mode & 07777;
}

TEST(ReplacedFile, KeepsThePermissionBitsAndANewFileGetsTheUmasks)
{
	const scratch_dir folder;
	const std::string file = folder / "file";
	for (const mode_t mode : {0600, 0640, 0666, 0604, 0755}) {
		SCOPED_TRACE(mode);
		std::ofstream(file) << "old";
		ASSERT_EQ(chmod(file.c_str(), mode), 0);
		ASSERT_TRUE(replace(file, "new"));
		EXPECT_EQ(file_text(file), "new");
		EXPECT_EQ(mode_of(file), mode);
	}
	const mode_t mask = umask(027);
	ASSERT_TRUE(replace(folder / "new", "text"));
	umask(mask);
	EXPECT_EQ(mode_of(folder / "new"), 0640u);
	EXPECT_EQ(folder_names(folder.path), (std::set<std::string>{"file", "new"}));
}

TEST(ReplacedFile, ALinkKeepsLeadingToTheReplacedFile)
{
	const scratch_dir folder;
	std::ofstream(folder / "file") << "old";
	std::filesystem::create_symlink(folder / "file", folder / "link");
	ASSERT_TRUE(replace(folder / "link", "new"));
	EXPECT_TRUE(std::filesystem::is_symlink(folder / "link"));
	EXPECT_EQ(file_text(folder / "file"), "new");
	EXPECT_EQ(folder_names(folder.path), (std::set<std::string>{"file", "link"}));
}

// A FIFO is written through: its reader gets the text as it comes, and
// nothing is created beside it.
TEST(ReplacedFile, WritesWhatIsNoRegularFileDirectly)
{
	const scratch_dir folder;
	const std::string fifo = folder / "fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string got;
	std::thread reader([&] { got = file_text(fifo); });
	EXPECT_TRUE(replace(fifo, "through the pipe\n"));
	reader.join();
	EXPECT_EQ(got, "through the pipe\n");
	EXPECT_EQ(folder_names(folder.path), std::set<std::string>{"fifo"});
}

// /dev/stdout names the stream of the standard output, even where that is
// a regular file: the stream's own file is written, not replaced by another
// that the stream would never reach.
TEST(ReplacedFile, WritesTheStandardOutputDirectlyWhereverItGoes)
{
	const scratch_dir folder;
	const std::string file = folder / "output";
	std::FILE *const fp = fopen(file.c_str(), "w");
	ASSERT_NE(fp, nullptr);
	struct stat before {};
	ASSERT_EQ(fstat(fileno(fp), &before), 0);
	const pid_t pid = fork();
	if (pid == 0) {
		dup2(fileno(fp), STDOUT_FILENO);
		_exit(replace("/dev/stdout", "to the standard output\n") ? 0 : 1);
	}
	fclose(fp);
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	struct stat after {};
	ASSERT_EQ(stat(file.c_str(), &after), 0);
	EXPECT_EQ(after.st_ino, before.st_ino);
	EXPECT_EQ(file_text(file), "to the standard output\n");
	EXPECT_EQ(folder_names(folder.path), std::set<std::string>{"output"});
}

// Two writers replace the file over and over at once; every read between
// their writes finds one of their texts whole, and at the end one is there
// and no temporary.
TEST(ReplacedFile, TwoWritersAtOnceLeaveOneWholeFile)
{
	const scratch_dir folder;
	const std::string file = folder / "file";
	const std::string texts[2] = {std::string(300000, 'a') + "\n", std::string(200000, 'b')};
	ASSERT_TRUE(replace(file, texts[0]));
	std::atomic<int> running{2};
	std::vector<std::thread> writers;
	for (const std::string &text : texts)
		writers.emplace_back([&] {
			for (int k = 0; k < 50; k++)
				EXPECT_TRUE(replace(file, text));
			running--;
		});
	int partial = 0;
	while (running > 0) {
		const std::string read = file_text(file);
		partial += read != texts[0] && read != texts[1];
	}
	for (std::thread &writer : writers)
		writer.join();
	EXPECT_EQ(partial, 0);
	const std::string last = file_text(file);
	EXPECT_TRUE(last == texts[0] || last == texts[1]);
	EXPECT_EQ(folder_names(folder.path), std::set<std::string>{"file"});
}

} // namespace
