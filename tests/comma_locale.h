// A test fixture that runs its tests under a locale whose decimal
// separator is a comma, in which printf writes "0,5" and strtod stops at
// the "." of "0.5".
#ifndef TESTS_COMMA_LOCALE_H
#define TESTS_COMMA_LOCALE_H

#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// A locale whose decimal separator is a comma: one the system has or, when
// it has none, one compiled from the system's locale sources into a
// temporary directory.
class CommaLocale : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		if (find_locale())
			return;
		char dir[] = "/tmp/comma_locale_XXXXXX";
		if (!mkdtemp(dir))
			return;
		generated_dir() = dir;
		const std::string command = "localedef -i de_DE -f UTF-8 " + generated_dir() +
		                            "/de_DE.UTF-8 >/dev/null 2>&1";
		if (system(command.c_str()) == -1)
			return;
		setenv("LOCPATH", dir, 1);
		find_locale();
	}

	static void TearDownTestSuite()
	{
		if (!generated_dir().empty())
			std::filesystem::remove_all(generated_dir());
	}

	static bool find_locale()
	{
		for (const char *candidate : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8",
		                              "fr_FR.utf8", "nl_NL.UTF-8", "de_DE", "fr_FR"}) {
			const bool comma = setlocale(LC_NUMERIC, candidate) &&
			                   strcmp(localeconv()->decimal_point, ",") == 0;
			setlocale(LC_NUMERIC, "C");
			if (comma) {
				name() = candidate;
				return true;
			}
		}
		return false;
	}

	void SetUp() override
	{
		if (name().empty())
			GTEST_SKIP()
				<< "no locale with a decimal comma (install and generate de_DE.UTF-8)";
		ASSERT_NE(setlocale(LC_NUMERIC, name().c_str()), nullptr);
		char text[8];
		snprintf(text, sizeof text, "%.1f", 0.5);
		ASSERT_STREQ(text, "0,5");
	}
	void TearDown() override { setlocale(LC_NUMERIC, "C"); }

	static std::string &name()
	{
		static std::string n;
		return n;
	}
	static std::string &generated_dir()
	{
		static std::string d;
		return d;
	}
};

#endif
