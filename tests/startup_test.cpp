// Mode choice, dispatch, the single-instance guard and the two error reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/IntegerText.h"
#include "platform/Platform.h"
#include "platform/sim/SimMessageBoxes.h"
#include "platform/sim/SimServices.h"
#include "startup/Startup.h"

namespace vantorel {
namespace {

// Checks how the program's arguments lead to a mode and how that mode is run. The first argument
// is upper-cased and gives the mode; RunProgram then takes the instance guard and initialises the
// application before it calls the mode's hook, except for a password change, which goes without
// both. The dispatch tests put recording hooks in place of the real work and read the order of
// events from what was recorded. The simulated boxes and guards are reached through the global
// Platform, which is reset before they go out of scope.
TEST(Startup, ModeFollowsTheFirstArgument) {
    // One leading "/" or "-" is passed over and the next character decides; what follows it does
    // not matter. "//P" therefore runs the saver, because its deciding character is the second
    // slash. No argument at all means the setup, while a lone "/" runs the saver.
    const std::pair<const char*, TSaverMode> cases[] = {
        {"", smConfigure},     {"/s", smRun},          {"s", smRun},           {"-S", smRun},
        {"/x", smRun},         {"1234", smRun},        {"/", smRun},           {"-", smRun},
        {"/c", smConfigure},   {"-c", smConfigure},    {"C", smConfigure},     {"CONFIG", smConfigure},
        {"/c:1234", smConfigure}, {"c:\\anything", smConfigure}, {"/p", smPreview}, {"-P", smPreview},
        {"PREVIEW", smPreview}, {"/a", smChangePassword}, {"A", smChangePassword}, {"apple", smChangePassword},
        {"//P", smRun},        {"-/A", smRun},         {"x/P", smRun},         {"/\xE1", smRun},
    };
    for (const auto& [arg, mode] : cases) EXPECT_EQ(ChooseMode(UpperCase(arg)), mode) << '"' << arg << '"';
}

TEST(Startup, UpperCaseMapsOnlyAsciiLetters) {
    // The backquote and the brace are the ASCII neighbours of a and z, so they catch a range that
    // is one too wide; the bytes above 0x7F must pass unchanged.
    EXPECT_EQ(UpperCase("az09/-\xE9\xFF{}`"), "AZ09/-\xE9\xFF{}`");
}

// The hooks capture this fixture and write to its list, so RunProgram's effect can be read as text
// after it returns.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application.Reset();
        StartupState = {};
        Platform.MessageBoxes = &boxes;
        Platform.InstanceGuards = &guards;
        hooks.ChangePassword = [this] { Record("password"); };
        hooks.Preview = [this] { Record("preview"); };
        hooks.RunSetup = [this] { Record("setup"); };
        hooks.RunSaver = [this] { Record("saver"); };
    }
    // Drops the pointers to the boxes and guards before these members are destroyed.
    void TearDown() override { Platform = TPlatform{}; }
    void Record(const std::string& what) {
        // Notes the state at the moment the hook runs: "setup+init+guard" means that the
        // application was initialised and the guard held by then.
        ran.push_back(what + (Application.Initialized() ? "+init" : "") +
                      (guards.Held(kInstanceSemaphoreName) ? "+guard" : ""));
    }

    sim::SimMessageBoxes boxes;
    sim::SimInstanceGuards guards;
    TModeHooks hooks;
    std::vector<std::string> ran;
};

TEST_F(DispatchTest, EachModeRunsItsWorkAfterTheGuardAndInitialisation) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "setup+init+guard"},          {{"/c:1234"}, "setup+init+guard"},
        {{"/s"}, "saver+init+guard"},      {{"/p", "1234"}, "preview+init+guard"},
        {{"/a", "77"}, "password"},
    };
    for (const auto& [args, expected] : cases) {
        ran.clear();
        // Without the reset, "+init" could be left over from the case before.
        Application.Reset();
        EXPECT_EQ(RunProgram(args, hooks), 0);
        EXPECT_EQ(ran, std::vector<std::string>{expected});
        EXPECT_FALSE(guards.Held(kInstanceSemaphoreName)) << "guard given back at the end";
    }
    // The second argument is kept as text, upper-cased like the first.
    RunProgram({"/p", "abc"}, hooks);
    EXPECT_EQ(StartupState.HandleText, "ABC");
}

TEST_F(DispatchTest, ASecondInstanceEndsAtOnceButAPasswordChangeRuns) {
    // Holding the guard for the whole test plays the part of a first running instance.
    auto holder = guards.Create(kInstanceSemaphoreName);
    for (const char* mode : {"/s", "/c", "/p"}) {
        EXPECT_EQ(RunProgram({mode, "1"}, hooks), 0);
        EXPECT_FALSE(Application.Initialized());
    }
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(RunProgram({"/a"}, hooks), 0);
    // The "+guard" here comes from the holder above, not from the password run.
    EXPECT_EQ(ran, std::vector<std::string>{"password+guard"});
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(DispatchTest, AGuardThatCannotBeCreatedIsDoneWithout) {
    guards.FailCreate = true;
    EXPECT_EQ(RunProgram({"/s"}, hooks), 0);
    EXPECT_EQ(ran, std::vector<std::string>{"saver+init"});
}

TEST_F(DispatchTest, AnErrorOutsideTheLoopGivesTheLastChanceReportAndExitCodeOne) {
    Application.SetExeName("vantorel02");
    // The hook throws because the kept text, "12X" after upper-casing, is not a number.
    hooks.Preview = [] { StrToInt(StartupState.HandleText); };
    EXPECT_EQ(RunProgram({"/p", "12x"}, hooks), 1);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    const auto& box = boxes.Boxes[0];
    EXPECT_EQ(box.Title, "Application Error");
    EXPECT_EQ(box.Icon, MessageIcon::Stop);
    // Only the two ends of the text are compared, since the address between them differs from
    // build to build.
    EXPECT_TRUE(box.Text.starts_with("Exception EConvertError in module vantorel02 at ")) << box.Text;
    EXPECT_TRUE(box.Text.ends_with(".\n'12X' is not a valid integer value.")) << box.Text;
}

TEST(ApplicationReports, TitleAndStandardErrorBox) {
    // The title ends at the first dot, so "my.saver.scr" gives "my". A name all in capitals keeps
    // only its first letter large, while a lower-case name stays as it is.
    const std::pair<const char*, const char*> titles[] = {
        {"Vantorel02.scr", "Vantorel02"}, {"VANTOREL02.SCR", "Vantorel02"},
        {"vantorel02", "vantorel02"},     {"my.saver.scr", "my"},
    };
    for (const auto& [file, title] : titles) EXPECT_EQ(TitleFromFileName(file), title);

    sim::SimMessageBoxes boxes;
    Platform.MessageBoxes = &boxes;
    TApplication app;
    app.SetExeName("Vantorel02.scr");
    // A message without a final full stop gets one; the next message has its own and must not get
    // a second.
    app.ShowException(EIniFileException("Unable to write to CONTROL.INI"));
    app.ShowException(Exception("Already ends."));
    Platform = TPlatform{};
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Title, "Vantorel02");
    EXPECT_EQ(boxes.Boxes[0].Text, "Unable to write to CONTROL.INI.");
    EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Stop);
    EXPECT_EQ(boxes.Boxes[1].Text, "Already ends.");
}

}  // namespace
}  // namespace vantorel
