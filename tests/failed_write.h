// The ways a write fails that every writer must survive, for the tests of
// each: a file-size limit, a full device and a folder that may not be
// written.  Each leaves the old file byte for byte as it was and no
// temporary beside it, and the writer names the file and the reason.
#ifndef TESTS_FAILED_WRITE_H
#define TESTS_FAILED_WRITE_H

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "temp_file.h"

// Root ignores the permission bits through two capabilities; without
// them, in this process and in every program it runs, root is held by the
// bits of the folders it owns as any owner is, while the folders on the
// way (a private temporary folder of root's, say) stay reachable, as they
// would not for another user.  False when they cannot be given up.
inline bool give_up_overriding_permissions()
{
	const int overrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
	for (const int cap : overrides)
		if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0)
			return false;
	__user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
	__user_cap_data_struct data[2]{};
	if (syscall(SYS_capget, &header, data) != 0)
		return false;
	for (const int cap : overrides) {
		const unsigned bit = 1u << (cap % 32);
		data[cap / 32].effective &= ~bit;
		data[cap / 32].permitted &= ~bit;
		data[cap / 32].inheritable &= ~bit;
	}
	return syscall(SYS_capset, &header, data) == 0;
}

enum class write_limit {
	file_size,        // RLIMIT_FSIZE, SIGXFSZ ignored: a write fails with EFBIG
	full_device,      // the target is /dev/full, written directly: ENOSPC
	read_only_folder, // root without its override of the bits: EACCES
};

struct write_failure {
	const char *what;
	write_limit limit;
	const char *reason; // strerror of the failure
};

inline const write_failure write_failures[] = {
	{"a file-size limit", write_limit::file_size, "File too large"},
	{"a full device", write_limit::full_device, "No space left on device"},
	{"a read-only folder", write_limit::read_only_folder, "Permission denied"},
};

// More than a write may add to a file under the limit; messages and
// error streams stay below it.
constexpr rlim_t file_size_limit = 4096;

// The names in a folder.
inline std::set<std::string> folder_names(const std::string &folder)
{
	std::set<std::string> names;
	for (const auto &entry : std::filesystem::directory_iterator(folder))
		names.insert(entry.path().filename().string());
	return names;
}

// A folder of its own holding the file "old" with old text, which the
// writer is to replace (or /dev/full for a full device).
class failing_write {
public:
	explicit failing_write(const write_failure &failure) : failure_(failure)
	{
		std::ofstream(folder_ / "old", std::ios::binary) << old_text;
		// Writable itself, so that only the folder refuses.
		chmod((folder_ / "old").c_str(), 0666);
	}
	~failing_write() { chmod(folder_.path.c_str(), 0700); }
	failing_write(const failing_write &) = delete;
	failing_write &operator=(const failing_write &) = delete;

	const scratch_dir &folder() const { return folder_; }
	std::string target() const
	{
		return failure_.limit == write_limit::full_device ? "/dev/full" : folder_ / "old";
	}
	// The writer's message for the target: "cannot write " what target:
	// reason.
	std::string message(const std::string &what) const
	{
		return "cannot write " + what + target() + ": " + failure_.reason;
	}

	// Sets the limit in this process, a child of the test: false when it
	// cannot be set.
	bool impose() const
	{
		switch (failure_.limit) {
		case write_limit::file_size: {
			const rlimit limit{file_size_limit, file_size_limit};
			return signal(SIGXFSZ, SIG_IGN) != SIG_ERR &&
			       setrlimit(RLIMIT_FSIZE, &limit) == 0;
		}
		case write_limit::full_device:
			return true;
		case write_limit::read_only_folder:
			return chmod(folder_.path.c_str(), 0555) == 0 &&
			       (geteuid() != 0 || give_up_overriding_permissions());
		}
		return false;
	}

	// Runs write in a child process under the limit; its answer, or "no
	// limit" when the limit could not be set.
	std::string in_child(const std::function<std::string(const std::string &)> &write) const
	{
		int pipe_ends[2];
		EXPECT_EQ(pipe(pipe_ends), 0);
		const pid_t pid = fork();
		if (pid == 0) {
			close(pipe_ends[0]);
			const std::string answer = impose() ? write(target()) : "no limit";
			_exit(::write(pipe_ends[1], answer.data(), answer.size()) ==
			                      (ssize_t)answer.size()
			              ? 0
			              : 1);
		}
		close(pipe_ends[1]);
		std::string answer;
		char buffer[4096];
		for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
			answer.append(buffer, (size_t)n);
		close(pipe_ends[0]);
		int status = 0;
		EXPECT_EQ(waitpid(pid, &status, 0), pid);
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
		return answer;
	}

	// The old file as it was, and no temporary beside it, nor in /dev.
	void expect_kept(const std::set<std::string> &other_names = {}) const
	{
		EXPECT_TRUE(file_text(folder_ / "old") == old_text) << "the old file changed";
		std::set<std::string> names = other_names;
		names.insert("old");
		EXPECT_EQ(folder_names(folder_.path), names);
		for (const auto &entry : std::filesystem::directory_iterator("/dev"))
			EXPECT_NE(entry.path().filename().string().rfind(".full.", 0), 0u)
				<< entry.path();
	}

	static constexpr const char *old_text = "the old text\n";

private:
	write_failure failure_;
	scratch_dir folder_;
};

#endif
