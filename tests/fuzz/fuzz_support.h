// What the fuzz targets share: a scratch file for the input and the
// output, and the check that aborts on a violated expectation.
#ifndef FUZZ_SUPPORT_H
#define FUZZ_SUPPORT_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A file in the temporary directory for the life of the process.
class scratch_file {
public:
	scratch_file()
	{
		const char *dir = getenv("TMPDIR");
		path_ = std::string(dir && *dir ? dir : "/tmp") + "/fuzz_input_XXXXXX";
		const int fd = mkstemp(&path_[0]);
		if (fd < 0)
			abort();
		close(fd);
	}
	~scratch_file() { unlink(path_.c_str()); }
	scratch_file(const scratch_file &) = delete;
	scratch_file &operator=(const scratch_file &) = delete;

	const char *path() const { return path_.c_str(); }

	void write(const uint8_t *data, size_t size) const
	{
		FILE *fp = fopen(path(), "wb");
		if (!fp || fwrite(data, 1, size, fp) != size || fclose(fp) != 0)
			abort();
	}

	std::string read() const
	{
		std::string text;
		FILE *fp = fopen(path(), "rb");
		if (!fp)
			abort();
		char buffer[4096];
		for (size_t n; (n = fread(buffer, 1, sizeof buffer, fp)) > 0;)
			text.append(buffer, n);
		fclose(fp);
		return text;
	}

private:
	std::string path_;
};

// Aborts, which the fuzzer reports like a crash, when condition is false.
inline void expect(bool condition)
{
	if (!condition)
		abort();
}

#endif
