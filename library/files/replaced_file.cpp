// The temporary of a file is ".NAME.XXXXXX" in the file's folder: the
// same file system, so that rename(2) puts it in the file's place at once,
// and a name that no other writer has, as it is created with O_EXCL.
#include "files/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// The name of the current temporary for a signal handler, which reads it
// only while `named` is set; it is rewritten only while `named` is clear,
// so the handler never reads half a name.
std::atomic<bool> keeping{false};
std::atomic<bool> named{false};
char temporary_name[PATH_MAX];

void keep_name(const std::string &name)
{
	if (!keeping)
		return;
	named = false;
	memcpy(temporary_name, name.c_str(), name.size() + 1);
	named = true;
}

void forget_name() { named = false; }

// Six letters or digits, different in every call and every process; they
// only make a clash with another writer's temporary unlikely, as O_EXCL
// refuses a name that is taken.
std::string random_suffix()
{
	static std::atomic<uint64_t> calls{0};
	timespec now{};
	clock_gettime(CLOCK_REALTIME, &now);
	uint64_t x = (uint64_t)now.tv_nsec ^ ((uint64_t)now.tv_sec << 30) ^
	             ((uint64_t)getpid() << 40) ^ (calls++ * 0x9e3779b97f4a7c15u);
	// The finalizer of splitmix64: every input bit moves every output bit.
	x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
	x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
	x ^= x >> 31;
	static const char symbols[] =
		"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	std::string suffix;
	for (int k = 0; k < 6; k++, x /= sizeof symbols - 1)
		suffix += symbols[x % (sizeof symbols - 1)];
	return suffix;
}

// The regular file that a name leads to, through any links.
std::string resolved(const char *file_name)
{
	const std::unique_ptr<char, decltype(&free)> path(realpath(file_name, nullptr), &free);
	return path ? path.get() : file_name;
}

// Makes the rename itself durable; a folder that cannot be synced (some
// file systems refuse) leaves the file whole all the same, so a failure
// here is no failure of the write.
void sync_folder(const std::string &file)
{
	const size_t slash = file.rfind('/');
	const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
	const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd >= 0) {
		fsync(fd);
		close(fd);
	}
}

// Names under /dev and /proc are streams of the process (/dev/stdout,
// /proc/self/fd/N) even where they lead to a regular file: the stream's
// own file must be written, not replaced by one that the stream would
// never reach.
bool names_a_stream(const char *file_name)
{
	return strncmp(file_name, "/dev/", 5) == 0 || strncmp(file_name, "/proc/", 6) == 0;
}

} // namespace

replaced_file::replaced_file(const char *file_name)
{
	struct stat status {};
	const bool exists = stat(file_name, &status) == 0;
	// Anything but a regular file, and a link that leads nowhere, is
	// written through as fopen writes it.
	if (names_a_stream(file_name) ||
	    (exists ? !S_ISREG(status.st_mode) : lstat(file_name, &status) == 0)) {
		fp_.reset(fopen(file_name, "w"));
		return;
	}
	// A file that may not be written is not replaced either.
	if (exists && faccessat(AT_FDCWD, file_name, W_OK, AT_EACCESS) != 0)
		return;
	target_ = exists ? resolved(file_name) : file_name;
	open_temporary(exists, status.st_mode & 07777);
}

replaced_file::~replaced_file() { discard(); }

void replaced_file::open_temporary(bool keep_mode, mode_t mode)
{
	const size_t base = target_.rfind('/') + 1; // 0 without a folder
	const std::string stem = target_.substr(0, base) + "." + target_.substr(base) + ".";
	if (stem.size() + 6 >= sizeof temporary_name) {
		errno = ENAMETOOLONG;
		return;
	}
	// A new file gets what the umask leaves of 0666, as from fopen; a
	// replaced one keeps its bits.
	for (int attempt = 0; attempt < 100; attempt++) {
		temporary_ = stem + random_suffix();
		keep_name(temporary_);
		const int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
		                    keep_mode ? 0600 : 0666);
		if (fd >= 0) {
			if (!keep_mode || fchmod(fd, mode) == 0)
				fp_.reset(fdopen(fd, "w"));
			if (!fp_) {
				const int error = errno;
				close(fd);
				errno = error;
				discard();
			}
			return;
		}
		forget_name();
		if (errno != EEXIST)
			break;
	}
	temporary_.clear();
}

bool replaced_file::commit()
{
	if (temporary_.empty())
		return close_written(fp_);
	// The text reaches the disk before the name does, so that even a
	// crash of the system leaves the old file or the new one whole.
	const bool synced = fflush(fp_.get()) == 0 && fsync(fileno(fp_.get())) == 0;
	const int sync_error = errno;
	bool written = close_written(fp_);
	if (written && !synced) {
		errno = sync_error;
		written = false;
	}
	if (!written || rename(temporary_.c_str(), target_.c_str()) != 0) {
		discard();
		return false;
	}
	forget_name();
	temporary_.clear();
	sync_folder(target_);
	return true;
}

void replaced_file::discard()
{
	const int error = errno;
	fp_.reset();
	if (!temporary_.empty()) {
		unlink(temporary_.c_str());
		forget_name();
		temporary_.clear();
	}
	errno = error;
}

void keep_temporary_names() { keeping = true; }

const char *temporary_being_written() { return named ? temporary_name : nullptr; }
