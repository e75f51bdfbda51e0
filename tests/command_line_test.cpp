// The GNU-style words of the Linux command line: what --help, -h, --version
// and an unknown "--" word answer, and which first arguments they leave to
// the switch table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/linux/CommandLine.h"

namespace vantorel {
namespace {

// An answer with a value ends the matter with its exit code: 0 for the help and version words, 2
// for an unknown "--" word, whose text goes to standard error alone. Words match by case, so
// "--ROOT" is refused here while "--root" passes on in the next test.
TEST(CommandLine, GnuWordsAnswerBeforeTheSwitchTable) {
    const struct {
        std::vector<std::string> Args;
        int ExitCode;
        std::string Out;  // a part of standard output
        std::string Err;  // standard error, whole
    } cases[] = {
        {{"--help"}, 0, "Usage: vantorel02", ""},
        {{"-h"}, 0, "Usage: vantorel02", ""},
        {{"--help", "/s"}, 0, "Usage: vantorel02", ""},
        {{"--version"}, 0, std::string("vantorel02 ") + VANTOREL_VERSION + "\n", ""},
        {{"--frobnicate"}, 2, "", "vantorel02: unknown option --frobnicate, see --help\n"},
        {{"--ROOT"}, 2, "", "vantorel02: unknown option --ROOT, see --help\n"},
        {{"--"}, 2, "", "vantorel02: unknown option --, see --help\n"},
        {{"--s"}, 2, "", "vantorel02: unknown option --s, see --help\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        const auto answer = AnswerGnuOptions(c.Args);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->ExitCode, c.ExitCode);
        EXPECT_NE(answer->Out.find(c.Out), std::string::npos) << answer->Out;
        EXPECT_EQ(answer->Err, c.Err);
        // An empty c.Out is found at position 0 of whatever was printed, so the search above
        // proves nothing for the refused words. This check does.
        if (c.ExitCode != 0) {
            EXPECT_TRUE(answer->Out.empty());
        }
    }
}

// No value means the switch table decides. Only the first argument counts: {"/s", "--help"} is
// left alone, though {"--help", "/s"} above prints the usage.
TEST(CommandLine, EveryOtherFirstArgumentKeepsTheSwitchTable) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"/s"}, {"-s"}, {"/x"}, {"1234"}, {"/c"}, {"/c:1234"}, {"/p", "1234"}, {"/a"}, {"-H"},
             {"-help"}, {"-"}, {"/"}, {"--root"}, {"-root"}, {"--window-id", "7"}, {"-window-id", "7"},
             {"/s", "--help"}, {"/s", "--frobnicate"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_FALSE(AnswerGnuOptions(args).has_value());
    }
}

TEST(CommandLine, TheUsageNamesTheSwitchesTheHackSwitchesAndTheSettings) {
    const std::string usage = kUsageText;
    // Looks for fragments only, so the usage text can be reworded or reordered as long as these
    // words stay in it.
    for (const char* part : {"/c", "/p N", "/a N", "/s", "--root", "--window-id", "--version",
                             "CONTROL.INI", "user.reg", "$XDG_CONFIG_HOME"})
        EXPECT_NE(usage.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace vantorel
