#include "main/main.h"

#include <gtest/gtest.h>

TEST(MainVersion, FullVersionTextAddsShortRevision) {
	EXPECT_EQ(Main::full_version_text(), "4.5.1.stable.custom_build");
	EXPECT_EQ(Main::full_version_text("4.5.1.stable.custom_build", ""), "4.5.1.stable.custom_build");
	EXPECT_EQ(Main::full_version_text("4.5.1.stable.custom_build", "0123456789abcdef0123456789abcdef01234567"), "4.5.1.stable.custom_build.012345678");
}

TEST(MainVersion, StartupHeaderForms) {
	const std::string v = "4.5.1.stable.custom_build";
	EXPECT_EQ(Main::startup_header(false, 0), "Zalvo Engine v" + v + " - https://zalvoengine.org");
	EXPECT_EQ(Main::startup_header(true, 0), "\033[38;5;39mZalvo Engine\033[0m v" + v + " - \033[4mhttps://zalvoengine.org");
	// 2001-09-09 01:46:40 UTC.
	EXPECT_EQ(Main::startup_header(false, 1000000000), "Zalvo Engine v" + v + " (2001-09-09 01:46:40 UTC) - https://zalvoengine.org");
	EXPECT_EQ(Main::startup_header(true, 1000000000), "\033[38;5;39mZalvo Engine\033[0m v" + v + " (2001-09-09 01:46:40 UTC) - \033[4mhttps://zalvoengine.org");
}

TEST(MainHelp, OptionLines) {
	EXPECT_EQ(Main::colorize_option_text("--path <directory>"), "--path \033[95m<directory>\033[0m              ");
	EXPECT_EQ(Main::colorize_option_text("--xr [a]"), "--xr \033[96m[a]\033[0m                        ");
	// 32 characters or more are not cut; the marker follows after two blanks.
	const std::string long_option = "--remote-fs-password <password>X";
	EXPECT_EQ(Main::help_option_line(long_option, "d\n", Main::CLI_OPTION_AVAILABILITY_TEMPLATE_RELEASE),
			"  \033[92m--remote-fs-password \033[95m<password>\033[0mX  \033[1;92mR\033[0m  d\n");
	EXPECT_EQ(Main::help_option_line("", "More.\n", Main::CLI_OPTION_AVAILABILITY_TEMPLATE_RELEASE),
			"  \033[92m" + std::string(32, ' ') + "   \033[0m  \033[90mMore.\n");
	struct Case {
		int availability;
		const char *marker;
	} cases[] = {
		{ Main::CLI_OPTION_AVAILABILITY_EDITOR, "\033[1;91mE" },
		{ Main::CLI_OPTION_AVAILABILITY_TEMPLATE_DEBUG, "\033[1;94mD" },
		{ Main::CLI_OPTION_AVAILABILITY_TEMPLATE_RELEASE, "\033[1;92mR" },
		{ Main::CLI_OPTION_AVAILABILITY_HIDDEN, " " },
		{ 99, "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Main::help_option_line("-x", "y", c.availability), "  \033[92m-x" + std::string(30, ' ') + "  " + c.marker + "\033[0m  y");
	}
	// Descriptions are printed verbatim, never used as a format.
	EXPECT_NE(Main::help_option_line("-b", "use %%20\n", 2).find("use %%20\n"), std::string::npos);
	EXPECT_EQ(Main::help_section_title("Usage"), "\n\033[1;93mUsage:\033[0m\n");
	EXPECT_EQ(Main::help_grey_line("x"), "\033[90mx\033[0m\n");
}

namespace {
std::string run_early(std::vector<const char *> p_args, bool &r_exit, int &r_code) {
	p_args.insert(p_args.begin(), "zalvo");
	testing::internal::CaptureStdout();
	r_exit = Main::handle_early_options((int)p_args.size(), const_cast<char **>(p_args.data()), r_code);
	return testing::internal::GetCapturedStdout();
}
} // namespace

TEST(MainHelp, EarlyOptions) {
	bool exit = false;
	int code = -1;
	EXPECT_EQ(run_early({ "--version" }, exit, code), "4.5.1.stable.custom_build\n");
	EXPECT_TRUE(exit);
	EXPECT_EQ(code, 0);

	std::string help = run_early({ "--help" }, exit, code);
	EXPECT_TRUE(exit);
	EXPECT_EQ(code, 0);
	EXPECT_EQ(help.rfind("\033[38;5;39mZalvo Engine", 0), 0u);
	EXPECT_NE(help.find("  zalvo \033[96m[options] [path to \"project.zalvo\" file]\033[0m\n"), std::string::npos);
	EXPECT_NE(help.find("\033[1;93mStandalone tools:\033[0m"), std::string::npos);
	EXPECT_EQ(help.back(), '\n');

	// "--no-header" only counts when it comes before the help option.
	std::string no_header = run_early({ "--no-header", "-h" }, exit, code);
	EXPECT_EQ(no_header.find("Zalvo Engine\033[0m v"), std::string::npos);
	std::string late = run_early({ "/?", "--no-header" }, exit, code);
	EXPECT_EQ(late.rfind("\033[38;5;39mZalvo Engine", 0), 0u);

	EXPECT_EQ(run_early({ "--path", "x" }, exit, code), "");
	EXPECT_FALSE(exit);
	// After the user-argument separator nothing is the engine's.
	EXPECT_EQ(run_early({ "--", "--version" }, exit, code), "");
	EXPECT_FALSE(exit);
}
