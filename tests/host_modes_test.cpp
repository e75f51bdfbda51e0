// The host modes' neutral steps: the password change behind the password
// services, XScreenSaver's hack switches, and the hack's run beside others.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "platform/sim/SimServices.h"
#include "startup/HackArguments.h"
#include "startup/PasswordChange.h"
#include "startup/Startup.h"

namespace vantorel {
namespace {

// Checks RunPasswordChange, the hack argument parser and RunProgram from outside. Services are
// reached through the global Platform, so a test puts a recording or simulated object there, makes
// the call and looks at what was recorded or thrown. Platform outlives the test, so a test that
// fills it must set it back to an empty TPlatform. The parser tests need no such setup, since
// arguments and environment text are passed in.
class RecordingPasswords final : public IPasswordServices {
public:
    bool Available = true;
    std::vector<std::int32_t> Changes;
    TPasswordAnswer VerifyScreenSavePassword(TWindowHandle) override { return TPasswordAnswer::NoService; }
    bool PasswordChangeAvailable() override { return Available; }
    void ChangePassword(std::int32_t ownerWindow) override { Changes.push_back(ownerWindow); }
};

class PasswordChangeTest : public ::testing::Test {
protected:
    // Platform points at the fixture's own passwords member, so it is cleared before that member
    // is destroyed; otherwise a later test could call through a dangling pointer.
    void TearDown() override { Platform = TPlatform{}; }
    RecordingPasswords passwords;
};

TEST_F(PasswordChangeTest, WithoutAServiceNothingIsReadOrCalled) {
    // The text 12X would raise a conversion error if it were parsed, so a quiet return shows that
    // availability is decided before the handle is read. Each text is tried with no service
    // object, then with one that reports itself unavailable.
    for (const char* handle : {"", "12X", "0"}) {
        Platform.Passwords = nullptr;
        EXPECT_NO_THROW(RunPasswordChange(handle));
        Platform.Passwords = &passwords;
        passwords.Available = false;
        EXPECT_NO_THROW(RunPasswordChange(handle));
    }
    EXPECT_TRUE(passwords.Changes.empty());
}

TEST_F(PasswordChangeTest, WithAServiceTheOwnerIsReadAsIntegerText) {
    Platform.Passwords = &passwords;
    const struct {
        const char* Handle;
        std::optional<std::int32_t> Owner;  // nothing: the conversion fails
    } cases[] = {{"0", 0},   {"1234", 1234},       {"$10", 16},          {"0X1F", 31},
                 {"-5", -5}, {"", std::nullopt}, {"12X", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Handle);
        passwords.Changes.clear();
        if (c.Owner) {
            RunPasswordChange(c.Handle);
            EXPECT_EQ(passwords.Changes, std::vector<std::int32_t>{*c.Owner});
        } else {
            try {
                RunPasswordChange(c.Handle);
                // ADD_FAILURE records the miss without throwing, so the check after the catch
                // block still runs; it shows that a failed conversion never reached
                // ChangePassword.
                ADD_FAILURE() << "no error";
            } catch (const EConvertError& error) {
                EXPECT_EQ(std::string(error.what()), "'" + std::string(c.Handle) + "' is not a valid integer value");
            }
            EXPECT_TRUE(passwords.Changes.empty());
        }
    }
}

TEST(HackArguments, SwitchesAnywhereNameTheHostWindow) {
    using Args = std::vector<std::string>;
    // In Want, --root yields {true, 0} unless the environment names a window, which gives {false,
    // 0x400001}. An id on the command line wins over the environment, so 0x2a gives 42 there.
    // Switches are matched with case.
    const struct {
        Args Arguments;
        const char* Environment;  // $XSCREENSAVER_WINDOW
        std::optional<THostWindowRequest> Want;
    } cases[] = {
        {{}, nullptr, std::nullopt},
        {{"/s"}, "0x400001", std::nullopt},
        {{"--ROOT"}, nullptr, std::nullopt},
        {{"--root"}, nullptr, THostWindowRequest{true, 0}},
        {{"-root"}, "", THostWindowRequest{true, 0}},
        {{"--root"}, "0x400001", THostWindowRequest{false, 0x400001}},
        {{"-root"}, "4194305", THostWindowRequest{false, 4194305}},
        {{"--window-id", "0x2a"}, "0x400001", THostWindowRequest{false, 42}},
        // Only the first argument is read; XScreenSaver's flags after it are ignored.
        {{"-window-id", "77", "-fps"}, nullptr, THostWindowRequest{false, 77}},
        {{"--root", "-fps", "--window-id", "5"}, nullptr, THostWindowRequest{true, 0}},
        {{"--window-id", "5", "--root"}, nullptr, THostWindowRequest{false, 5}},
        {{"-fps", "-window-id", "77"}, nullptr, std::nullopt},
        {{"/s", "x", "--root"}, nullptr, std::nullopt},
        {{"/p", "--window-id", "3"}, nullptr, std::nullopt},
        {{"--window-id", "0XFFFFFFFF"}, nullptr, THostWindowRequest{false, 0xFFFFFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        // This check is given no environment, yet it must agree with the parser on whether a
        // request exists.
        EXPECT_EQ(IsHostWindowRequest(c.Arguments), c.Want.has_value());
        EXPECT_EQ(ParseHostWindowRequest(c.Arguments, c.Environment), c.Want);
    }
}

TEST(HackArguments, ABadWindowIdIsAnError) {
    using Args = std::vector<std::string>;
    // 4294967296 is one past the 0xFFFFFFFF accepted above, and is refused rather than wrapped to
    // 0. A bad environment value is reported with the variable's name, which tells it from a bad
    // argument.
    const struct {
        Args Arguments;
        const char* Environment;
        const char* Message;
    } cases[] = {
        {{"--window-id"}, nullptr, "--window-id needs a window id"},
        {{"-window-id", "12x"}, nullptr, "'12x' is not a window id"},
        {{"-window-id", "-3"}, nullptr, "'-3' is not a window id"},
        {{"-window-id", "0x"}, nullptr, "'0x' is not a window id"},
        {{"-window-id", "4294967296"}, nullptr, "'4294967296' is not a window id"},
        {{"--root"}, "window", "XSCREENSAVER_WINDOW 'window' is not a window id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        try {
            ParseHostWindowRequest(c.Arguments, c.Environment);
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
}

// The hack runs beside a running saver: it takes no single-instance guard.
// Any other mode still does, hack switches or not.
TEST(HackArguments, TheHackTakesNoInstanceGuard) {
    sim::SimInstanceGuards guards;
    Platform.InstanceGuards = &guards;
    // Kept for the whole loop, this plays the instance that is already running.
    auto holder = guards.Create(kInstanceSemaphoreName);
    const struct {
        std::vector<std::string> Arguments;
        bool Runs;
    } cases[] = {{{"--root"}, true}, {{"-window-id", "9"}, true}, {{"/s"}, false}, {{"/p", "--root"}, false},
                 {{"/s", "x", "--root"}, false}, {{"s", "--window-id", "9"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        bool ran = false;
        TModeHooks hooks;
        // Both hooks set the same flag, so ran tells whether a mode started, not which one.
        hooks.RunSaver = [&] { ran = true; };
        hooks.Preview = [&] { ran = true; };
        // The exit code is 0 for a refused start as well, so only ran separates the two outcomes.
        EXPECT_EQ(RunProgram(c.Arguments, hooks), 0);
        EXPECT_EQ(ran, c.Runs);
    }
    Platform = TPlatform{};
}

}  // namespace
}  // namespace vantorel
