// The saver window's input watch, close attempt and overlay on the simulated
// backend: the pointer rules, every outcome of the password check against a
// test registry and password service, the close it leads to, and when the
// clock and the title show.
#include <functional>
#include <ostream>
#include <tuple>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/TimeText.h"
#include "platform/sim/SimTime.h"
#include "startup/Startup.h"
#include "tests/sim_fixture.h"

namespace vantorel {
namespace {

using TKind = TRegistryValue::TKind;

// The Desktop key with at most one value in it; counts what is asked.
class TestRegistry final : public IRegistry {
public:
    // The initial values here and in TestPasswords, together with the number 1 that SetUp stores,
    // describe a machine where a password is in use and the service refuses it. A test that
    // changes nothing therefore stays open after an attempt.
    bool HasKey = true;
    std::optional<TRegistryValue> UsePassword;
    bool Breaks = false;  // every question raises an error
    int Questions = 0;

    bool KeyExists(const std::string& keyPath) override {
        // Counted before the error is raised, here and in ReadValue, so a zero in Questions proves
        // that the registry was not even approached, not merely that no answer came back.
        ++Questions;
        if (Breaks) throw std::runtime_error("registry broke");
        return HasKey && keyPath == kDesktopKey;
    }
    std::optional<TRegistryValue> ReadValue(const std::string& keyPath, const std::string& name) override {
        ++Questions;
        if (Breaks) throw std::runtime_error("registry broke");
        // Another key or another value name gets the same answer as a missing value, so code that
        // asks for the wrong name sees no password in use and the tests expecting a check fail.
        if (!HasKey || keyPath != kDesktopKey || name != kUsePasswordValue) return std::nullopt;
        return UsePassword;
    }
};

// Records the window first, then runs While, then raises the error or returns Answer. A check that
// ends in an error is thus still found in Calls, and While can look at or change the state as it
// stands in the middle of the check.
class TestPasswords final : public IPasswordServices {
public:
    TPasswordAnswer Answer = TPasswordAnswer::Refused;
    bool Throws = false;
    std::function<void()> While;  // runs inside the check, as the dialogue would
    std::vector<TWindowHandle> Calls;

    TPasswordAnswer VerifyScreenSavePassword(TWindowHandle saverWindow) override {
        Calls.push_back(saverWindow);
        if (While) While();
        if (Throws) throw std::runtime_error("dialogue broke");
        return Answer;
    }
    bool PasswordChangeAvailable() override { return false; }
    void ChangePassword(std::int32_t) override {}
};

// The fields are kind, number, text and bytes. Only the number carries a value here; kText and the
// two binary constants further down fill the other fields instead.
TRegistryValue Dword(std::uint32_t value) { return {TKind::Dword, value, {}, {}}; }

class SaverTest : public SimFixture {
protected:
    // The saver's state lives in globals that outlast a test, so they are cleared here as well as
    // in TearDown. The base fixture runs first, and the services are hooked in after it, before a
    // test can start the saver.
    void SetUp() override {
        SimFixture::SetUp();
        SaverState = {};
        StartupState = {};
        TimeText = {};
        Platform.Registry = &registry;
        Platform.Passwords = &passwords;
        Platform.Time = &clock;
        registry.UsePassword = Dword(1);
    }
    void TearDown() override {
        SimFixture::TearDown();
        SaverState = {};
        StartupState = {};
        TimeText = {};
    }

    // The saver started and its pointer anchor recorded at (100, 100).
    TScrn& Running() {
        // The first move after the start only records a position, so this closes nothing and asks
        // nothing. Tests that call it can measure later moves from (100, 100).
        StartSaver();
        Move(100, 100);
        return *Scrn;
    }
    void Move(std::int32_t x, std::int32_t y) {
        sim.MouseMove(Scrn->Id(), 0, x, y);
        // The simulated event is handled by the time this returns, so a test can check its effects
        // on the very next line. Key and Click do the same.
        Application.ProcessMessages();
    }
    void Key(std::uint16_t key = 0x1B) {
        sim.KeyDown(Scrn->Id(), key);
        Application.ProcessMessages();
    }
    void Click() {
        sim.MouseDown(Scrn->Id(), mbLeft, 0, 500, 400);
        Application.ProcessMessages();
    }
    bool Closed() const { return Application.Terminated(); }
    // The close handler has run: announcement withdrawn, idle pump gone,
    // capture released, cursor shown.
    void ExpectClosedProperly() {
        // The announcement list is compared as a whole: one start and one close give exactly
        // {true, false}. A second close, or a second start in the same test, would make the list
        // longer and fail here.
        EXPECT_TRUE(Closed());
        EXPECT_EQ(sim.Announcements, (std::vector<bool>{true, false}));
        EXPECT_FALSE(Application.OnIdle);
        EXPECT_EQ(sim.Capture, 0u);
        EXPECT_EQ(Application.CaptureForm(), nullptr);
        EXPECT_EQ(sim.CursorCount, 0);
    }

    TestRegistry registry;
    TestPasswords passwords;
    sim::SimTimeServices clock;
};

// ---- pointer rules ---------------------------------------------------------

struct MoveCase {
    const char* Name;
    std::vector<std::pair<std::int32_t, std::int32_t>> Moves;  // the first one records the anchor
    int ClosesAt;                                               // index of the closing move; -1 none
};
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.Name; }

std::vector<std::pair<std::int32_t, std::int32_t>> Sweep(bool across) {
    std::vector<std::pair<std::int32_t, std::int32_t>> moves;
    // Across gives x = 0, 7, 14 up to 1022 at y = 300. Otherwise x stays at 500 and y climbs from
    // 767 through 762 (7 * 3 / 4 is 5) to 1. One axis never changes, so however long the sweep,
    // its distance there is 0 and nothing may close.
    for (std::int32_t k = 0; k < 1024; k += 7) moves.emplace_back(across ? k : 500, across ? 300 : 767 - k * 3 / 4);
    return moves;
}

class PointerMoves : public SaverTest, public testing::WithParamInterface<MoveCase> {};

// The loop stops at the first move that closes and keeps its index, or -1 when the moves run out.
// Index 0 is the recording move, so a close there would fail in any row of the table.
TEST_P(PointerMoves, CloseOnlyWhenBothAxesMoveThreeOrMore) {
    RunTime.TestRun = true;  // every counted move closes at once
    StartSaver();
    const MoveCase& c = GetParam();
    int closedAt = -1;
    for (std::size_t i = 0; i < c.Moves.size() && closedAt < 0; ++i) {
        Move(c.Moves[i].first, c.Moves[i].second);
        if (Closed()) closedAt = static_cast<int>(i);
    }
    EXPECT_EQ(closedAt, c.ClosesAt);
}

// Distances are taken from the anchor, not from the previous position. In the row where small
// moves add up, (102, 110) is only 2 across and (110, 102) only 2 down, so neither counts; (103,
// 103) is 3 and 3 from (100, 100) and closes, although it lies just 1 down from the move before
// it.
INSTANTIATE_TEST_SUITE_P(Table, PointerMoves, testing::Values(
    MoveCase{"3 right, 3 down", {{100, 100}, {103, 103}}, 1},
    MoveCase{"3 left, 3 up", {{100, 100}, {97, 97}}, 1},
    MoveCase{"3 right, 2 down", {{100, 100}, {103, 102}}, -1},
    MoveCase{"2 right, 3 down", {{100, 100}, {102, 103}}, -1},
    MoveCase{"horizontal sweep", Sweep(true), -1},
    MoveCase{"vertical sweep", Sweep(false), -1},
    MoveCase{"1-pixel steps", {{100, 100}, {101, 101}, {102, 102}, {103, 103}}, 3},
    MoveCase{"small moves add up against the anchor", {{100, 100}, {102, 110}, {110, 102}, {103, 103}}, 3},
    MoveCase{"the first event only records", {{1023, 767}, {0, 0}}, 1}));

TEST_F(SaverTest, AfterARefusalFiveMovesAreIgnoredThenTheAnchorRuleHolds) {
    Running();
    Move(110, 110);  // counts: anchor (110, 110), refused
    ASSERT_EQ(passwords.Calls.size(), 1u);
    EXPECT_EQ(SaverState.MouseIgnoreCount, 5);
    // The pointer jumps between (1000, 700) and (0, 0), far beyond the limit on both axes, so only
    // the ignore count can hold these moves back. The fifth brings the count to 0.
    for (int i = 0; i < 5; ++i) Move(i % 2 ? 0 : 1000, i % 2 ? 0 : 700);
    EXPECT_EQ(passwords.Calls.size(), 1u) << "five moves ignored whatever their size";
    EXPECT_EQ(SaverState.MouseIgnoreCount, 0);
    // This also proves that the ignored moves left the anchor alone. Had the last of them set it
    // to (1000, 700), this move would be 888 across and 570 up, and would start an attempt.
    Move(112, 130);  // measured against (110, 110): 2 across is too little
    EXPECT_EQ(passwords.Calls.size(), 1u);
    // It is 3 across and 3 down from (110, 110), so it counts. Measured from the previous move at
    // (112, 130) it would be only 1 across, so a move that is too small must not shift the anchor
    // either.
    Move(113, 113);
    EXPECT_EQ(passwords.Calls.size(), 2u);
    EXPECT_FALSE(Closed());
}

TEST_F(SaverTest, KeysAndButtonsAlwaysAttemptEvenWhileMovesAreIgnored) {
    Running();
    // The first refusal sets the ignore count to 5, so the five later keys and both clicks arrive
    // while moves are being ignored. Six keys and two clicks make the 8 calls expected below, and
    // the repeated 0x41 shows that a key pressed twice asks twice.
    for (std::uint16_t key : {0x1B, 0x0D, 0x25, 0x41, 0x41, 0x09}) Key(key);
    Click();
    Click();
    EXPECT_EQ(passwords.Calls.size(), 8u);
    // Refusals set the count to 5 and do not add to it: eight of them in a row still leave 5.
    EXPECT_EQ(SaverState.MouseIgnoreCount, 5);
    EXPECT_EQ(Scrn->LastMouseX, 100) << "a key or a button leaves the anchor";
    EXPECT_FALSE(Closed());
}

// ---- the close attempt -----------------------------------------------------

class NoCheck : public SaverTest, public testing::WithParamInterface<bool> {};

// The two parameters separate the two reasons for skipping the check: true is a test run in run
// mode, false is an ordinary run in configure mode. The fixture's password would be refused, so
// closing at all already shows that it was not consulted.
TEST_P(NoCheck, ATestRunOrAnotherModeClosesWithoutReadingTheRegistry) {
    const bool testRun = GetParam();
    RunTime.TestRun = testRun;
    StartupState.SaverMode = testRun ? smRun : smConfigure;
    StartSaver();
    Key();
    ExpectClosedProperly();
    EXPECT_EQ(registry.Questions, 0);
    EXPECT_TRUE(passwords.Calls.empty());
    // An attempt that goes through the password check leaves 5 here, even when it closes; the zero
    // shows that this path ends before that point.
    EXPECT_EQ(SaverState.MouseIgnoreCount, 0);
    EXPECT_EQ(sim.CursorCalls, (std::vector<bool>{false, true})) << "only the activation's and the close's";
}

INSTANTIATE_TEST_SUITE_P(TestRunAndConfigureMode, NoCheck, testing::Bool());

// What the registry and the password service hold for one attempt, and what follows.
struct AttemptCase {
    const char* Name;
    bool HasKey;
    std::optional<TRegistryValue> UsePassword;
    TPasswordAnswer Answer;
    bool Closes;
    bool AsksService;
    bool ShowsCursor;  // the cursor is shown and hidden again for the check
    // The last three default to false, so a row of the table names them only when something is
    // broken. They are positional: a row that needs ServiceThrows must also spell out the two
    // before it.
    bool BrokenRegistry = false;
    bool NoPasswordServices = false;
    bool ServiceThrows = false;
};
void PrintTo(const AttemptCase& c, std::ostream* out) { *out << c.Name; }

class Attempt : public SaverTest, public testing::WithParamInterface<AttemptCase> {};

// One key press makes one attempt, and the cursor calls are compared as a complete list. For a
// confirmed password that is false from the start, true and false around the check, and true from
// the close; without the Desktop key the middle pair is absent.
TEST_P(Attempt, ClosesOrStaysSilentlyWithTheCursorCounterBalanced) {
    const AttemptCase& c = GetParam();
    registry.HasKey = c.HasKey;
    registry.UsePassword = c.UsePassword;
    registry.Breaks = c.BrokenRegistry;
    passwords.Answer = c.Answer;
    passwords.Throws = c.ServiceThrows;
    if (c.NoPasswordServices) Platform.Passwords = nullptr;
    // A value the counter would not reach here, so that a check which never ran cannot pass for
    // one that saw the cursor shown at 0.
    int cursorInside = 99;
    passwords.While = [&] { cursorInside = sim.CursorCount; };
    StartSaver();
    // Taken after the start, so the cursor calls of the activation are part of the expected list
    // and only the attempt's own calls have to be added to it.
    const std::vector<bool> cursorBefore = sim.CursorCalls;
    const int countBefore = sim.CursorCount;
    Key();
    EXPECT_EQ(Closed(), c.Closes);
    // This holds for attempts that close as well as for those that stay, and for those that never
    // reach the password service.
    EXPECT_EQ(SaverState.MouseIgnoreCount, 5);
    EXPECT_TRUE(boxes.Boxes.empty()) << "no message on any path";
    if (c.AsksService) {
        // Stops the test when the count is wrong, because the next line reads the first entry and
        // must not do so on an empty list.
        ASSERT_EQ(passwords.Calls.size(), 1u);
        // The service must get the system's window handle, which the simulation keeps apart from
        // the Id that events are addressed to.
        EXPECT_EQ(passwords.Calls[0], sim.NativeHandle(Scrn->Id()));
        EXPECT_EQ(cursorInside, 0) << "the cursor shows during the check";
    } else {
        EXPECT_TRUE(passwords.Calls.empty());
    }
    std::vector<bool> expected = cursorBefore;
    if (c.ShowsCursor) expected.insert(expected.end(), {true, false});
    if (c.Closes) {
        expected.push_back(true);  // the close shows it
        ExpectClosedProperly();
    } else {
        EXPECT_EQ(sim.CursorCount, countBefore) << "the attempt leaves the counter as it was";
        EXPECT_EQ(sim.Announcements, std::vector<bool>{true});
        EXPECT_TRUE(Application.OnIdle);
    }
    EXPECT_EQ(sim.CursorCalls, expected);
}

using A = TPasswordAnswer;
// These three look like a 1 but are not of the number kind. The table expects them to close
// without asking the service, the same as no value, so a reader that converted text or bytes into
// a number would fail here.
const TRegistryValue kText{TKind::String, 0, "1", {}};
const TRegistryValue kFourBytes{TKind::Binary, 0, {}, {1, 0, 0, 0}};
const TRegistryValue kEightBytes{TKind::Binary, 0, {}, {1, 0, 0, 0, 0, 0, 0, 0}};

// A missing key or a broken registry ends the attempt before the cursor is touched, while a
// missing or unusable value is found only after it was shown. Of the attempts that reach the
// service, only Refused and Failed keep the saver open; NoService and a raised error close it, so
// a broken password service cannot lock the user out.
INSTANTIATE_TEST_SUITE_P(Outcomes, Attempt, testing::Values(
    //          name                         key    value            answer        closes asks  cursor
    AttemptCase{"no key",                    false, Dword(1),        A::Confirmed, true,  false, false},
    AttemptCase{"registry breaks",           true,  Dword(1),        A::Confirmed, true,  false, false, true},
    AttemptCase{"no value",                  true,  std::nullopt,    A::Confirmed, true,  false, true},
    AttemptCase{"string value",              true,  kText,           A::Confirmed, true,  false, true},
    AttemptCase{"4-byte binary value",       true,  kFourBytes,      A::Confirmed, true,  false, true},
    AttemptCase{"8-byte binary value",       true,  kEightBytes,     A::Confirmed, true,  false, true},
    AttemptCase{"no password in use",        true,  Dword(0),        A::Refused,   true,  false, true},
    AttemptCase{"no password services",      true,  Dword(1),        A::Refused,   true,  false, true, false, true},
    AttemptCase{"service missing",           true,  Dword(1),        A::NoService, true,  true,  true},
    AttemptCase{"confirmed",                 true,  Dword(1),        A::Confirmed, true,  true,  true},
    AttemptCase{"any value but 0",           true,  Dword(~0u),      A::Confirmed, true,  true,  true},
    AttemptCase{"refused",                   true,  Dword(1),        A::Refused,   false, true,  true},
    AttemptCase{"service failed",            true,  Dword(1),        A::Failed,    false, true,  true},
    AttemptCase{"service raises an error",   true,  Dword(1),        A::Refused,   true,  true,  true, false, false, true}));

TEST_F(SaverTest, ARefusalTakesThePointerCaptureBack) {
    Running();
    passwords.While = [&] {
        sim.LoseCapture();  // the password dialogue took the pointer
        // The loss of the capture is handled while the check is still running, so the saver has to
        // take the pointer back after the refusal and cannot rely on having kept it.
        Application.ProcessMessages();
    };
    Click();
    EXPECT_FALSE(Closed());
    EXPECT_EQ(sim.Capture, Scrn->Id());
    EXPECT_EQ(Application.CaptureForm(), Scrn);
}

TEST_F(SaverTest, InputDuringThePasswordCheckStartsNoAttempt) {
    Running();
    // These four messages are delivered inside the check, as a dialogue with its own message loop
    // would do. An attempt started by one of them would call the service again and run this
    // function again, nesting without end.
    passwords.While = [&] {
        sim.KeyDown(Scrn->Id(), 0x41);
        sim.MouseDown(Scrn->Id(), mbLeft, 0, 10, 10);
        sim.MouseMove(Scrn->Id(), 0, 900, 700);
        sim.PostForeign(Scrn->Id(), WM_TRY_CLOSE);
        Application.ProcessMessages();
    };
    Key();
    EXPECT_EQ(passwords.Calls.size(), 1u);
    EXPECT_EQ(SaverState.MouseIgnoreCount, 5) << "moves during the check do not use up the ignore count";
    // The move to (900, 700) is 800 across and 600 down from the anchor, enough to count at
    // another time; during the check it must not even be recorded.
    EXPECT_EQ(Scrn->LastMouseX, 100);
    EXPECT_FALSE(Closed());
    // The flag has to be down again after a refusal, or the saver would stay deaf to later input.
    EXPECT_FALSE(SaverState.PasswordCheckRunning);
}

TEST_F(SaverTest, TryCloseFromAnotherProcessRunsTheAttempt) {
    Running();
    sim.PostForeign(Scrn->Id(), WM_TRY_CLOSE);
    Application.ProcessMessages();
    EXPECT_EQ(passwords.Calls.size(), 1u);
    EXPECT_FALSE(Closed()) << "refused";

    passwords.Answer = TPasswordAnswer::Confirmed;
    // The extra values 7 and 9 differ from the first message's and must make no difference to the
    // attempt.
    sim.PostForeign(Scrn->Id(), WM_TRY_CLOSE, 7, 9);
    Application.ProcessMessages();
    ExpectClosedProperly();
}

TEST_F(SaverTest, ClosingEndsTheRunningLoop) {
    passwords.Answer = TPasswordAnswer::Confirmed;
    StartSaver();
    // Scheduled before Run, which returns only when the saver ends. The time check afterwards
    // shows that the loop stopped at the moment of the key and did not wait for a later timer.
    sim.At(7000, [&] { sim.KeyDown(Scrn->Id(), 0x20); });
    Application.Run();
    EXPECT_EQ(Application.Now(), 7000);
    ExpectClosedProperly();
}

// ---- clock and title ---------------------------------------------------------

struct ClockCase {
    bool Clock;
    std::int32_t Size;
    bool SplashOver;
    bool Shows;
};
void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << "clock " << c.Clock << ", size " << c.Size << ", splash over " << c.SplashOver;
}

class ClockCondition : public SaverTest, public testing::WithParamInterface<ClockCase> {};

// 5500 ms is still inside the splash and 7000 ms is past it. The caption check uses the design
// text "TimeLabel" as a mark: while it is still there, no tick has written a time.
TEST_P(ClockCondition, ShowsWhenChosenAfterTheSplashWithRoomForIt) {
    const ClockCase& c = GetParam();
    SaverSettings.ClckSetup = c.Clock;
    SaverSettings.SizeSetup = c.Size;
    StartSaver();
    sim.RunFor(c.SplashOver ? 7000 : 5500);
    EXPECT_EQ(Scrn->TimeLabel->Visible(), c.Shows);
    EXPECT_EQ(Scrn->TimeLabel->Caption() != "TimeLabel", c.Shows) << "the text is refreshed only while it shows";
}

// Size 8 is the largest that leaves room for the clock: 9 and 10 hide it, while 0 and -5 show it,
// so there is no lower limit. The last two rows have a size that fits but stop during the splash.
INSTANTIATE_TEST_SUITE_P(Table, ClockCondition, testing::Values(
    ClockCase{true, 8, true, true}, ClockCase{true, 9, true, false}, ClockCase{true, 10, true, false},
    ClockCase{true, 0, true, true}, ClockCase{true, -5, true, true}, ClockCase{false, 8, true, false},
    ClockCase{true, 8, false, false}, ClockCase{true, 1, false, false}));

TEST_F(SaverTest, TheClockShowsTheLocalTimeOnceASecond) {
    // The clock runs on with the simulated time: 13:05:09 plus 7000 ms gives 13:05:16, and the
    // further second below gives 17.
    clock.SetTimeOfDay({13, 5, 9});
    clock.Locale = {false, ".", true, "am", "pm", false};
    StartSaver();
    sim.RunFor(7000);
    EXPECT_EQ(Scrn->TimeLabel->Caption(), "1.05.16 pm");
    sim.RunFor(1000);
    EXPECT_EQ(Scrn->TimeLabel->Caption(), "1.05.17 pm");
}

// The design places the clock 18 pixels from the screen's right edge; a time
// text wider or narrower than the design text keeps that margin.
struct MarginCase {
    const char* What;
    TLocaleTimeData Locale;
    const char* Text;
};
void PrintTo(const MarginCase& c, std::ostream* out) { *out << c.What; }

class ClockMargin : public SaverTest, public testing::WithParamInterface<MarginCase> {};

TEST_P(ClockMargin, KeepsTheRightEdgeWhateverTheTextMeasures) {
    const MarginCase& c = GetParam();
    clock.SetTimeOfDay({13, 5, 9});
    clock.Locale = c.Locale;
    StartSaver();
    sim.RunFor(7000);
    ASSERT_EQ(Scrn->TimeLabel->Caption(), c.Text);
    // The right edge belongs at 1006, so Left has to follow the width. At 8 pixels a character,
    // "13:05:16" is 64 wide and starts at 942, while the 20 characters of "nachmittags 01:05:16"
    // are 160 wide and start at 846.
    EXPECT_EQ(Scrn->TimeLabel->Left() + Scrn->TimeLabel->Width(), 1024 - 18);
    EXPECT_EQ(Scrn->TimeLabel->Top() + Scrn->TimeLabel->Height(), 768 - 8);
    sim.RunFor(1000);
    EXPECT_EQ(Scrn->TimeLabel->Left() + Scrn->TimeLabel->Width(), 1024 - 18) << "and at the next tick";
}

// The second flag picks the twelve-hour text: it is false in the first row, which gives 13, and
// true in the other two, which give 1 and 01 with a designator.
INSTANTIATE_TEST_SUITE_P(Texts, ClockMargin, testing::Values(
    MarginCase{"24-hour, narrower than the design text", {true, ":", false, "AM", "PM", false}, "13:05:16"},
    MarginCase{"12-hour, wider", {false, ":", true, "AM", "PM", false}, "1:05:16 PM"},
    MarginCase{"long designator first, much wider", {true, ":", true, "vorm.", "nachmittags", true},
               "nachmittags 01:05:16"}));

class Title : public SaverTest, public testing::WithParamInterface<std::tuple<bool, std::int32_t>> {};

TEST_P(Title, ShowsAfterTheSplashWhenChosen) {
    const auto [title, size] = GetParam();
    SaverSettings.TitlSetup = title;
    SaverSettings.SizeSetup = size;
    StartSaver();
    sim.RunFor(1500);
    EXPECT_FALSE(Scrn->TitleLabel->Visible()) << "hidden during the splash";
    EXPECT_EQ(Scrn->TitleLabel->Caption(), "");
    sim.RunFor(6000);
    EXPECT_EQ(Scrn->TitleLabel->Visible(), title) << "whether the clock has room does not matter";
    // The caption is filled in even when the title is switched off; only its visibility follows
    // the setting.
    EXPECT_EQ(Scrn->TitleLabel->Caption(), "Fractal 7");
}

// The labels are hidden or empty at the start, so no text is measured or
// drawn (no font opened) before the covered screen and the splash are on
// show; with the title off, none before the splash ends. The title, shown
// empty at the activation, is measured when the first clock tick hides it.
struct QuietCase {
    bool Title;
    std::int64_t QuietFor;  // ms of the run without a call of the font service
};
void PrintTo(const QuietCase& c, std::ostream* out) { *out << (c.Title ? "title on" : "title off"); }

class QuietStart : public SaverTest, public testing::WithParamInterface<QuietCase> {};

TEST_P(QuietStart, MeasuresNoTextBeforeItIsNeededAndPlacesTheLabelsAsDesigned) {
    const QuietCase& c = GetParam();
    // The setting goes in as profile text here, not straight into SaverSettings as in the Title
    // test, and must be in place before the start.
    Profile(std::string("TitlSetup=") + (c.Title ? "1" : "0") + "\n");
    StartSaver();
    sim.RunFor(100);
    // A frame must already have been presented, otherwise the zero font calls checked below would
    // prove nothing about a screen that is on show.
    ASSERT_GT(sim.PresentCount, 0u);
    EXPECT_TRUE(Scrn->SplashImage->Visible());
    sim.RunFor(c.QuietFor - 100);
    EXPECT_EQ(font.Calls(), 0);
    // Brings both cases to 7500 ms in all, past the splash: 100 + 800 + 6600 with the title on,
    // 100 + 5800 + 1600 with it off.
    sim.RunFor(7500 - c.QuietFor);
    EXPECT_GT(font.Calls(), 0);
    // 16-pixel cells of the simulated font, 8 pixels wide.
    EXPECT_EQ(Scrn->TitleLabel->Caption(), "Fractal 7");
    // The nine characters of "Fractal 7" make 72 pixels, so the rectangle runs from 8 to 80 across
    // and from 744 to 760 down, leaving 8 pixels below it.
    EXPECT_EQ(Scrn->TitleLabel->BoundsRect(), (TRect{8, 768 - 8 - 16, 8 + 9 * 8, 768 - 8}));
    EXPECT_EQ(Scrn->TimeLabel->Top(), 768 - 8 - 16) << "placed with the design text's size";
    EXPECT_EQ(Scrn->TimeLabel->Left() + Scrn->TimeLabel->Width(), 1024 - 18);
}

INSTANTIATE_TEST_SUITE_P(Title, QuietStart, testing::Values(QuietCase{true, 900}, QuietCase{false, 5900}));

// A saver window that the system cannot make ends the run with the error's
// report before anything is announced, hidden or grabbed.
TEST_F(SaverTest, AWindowThatCannotBeMadeEndsTheRunWithItsReport) {
    // Has to be set before the form is created, since that is where the window is asked for.
    sim.WindowFailure = "Cannot create the window";
    Application.SetExeName("vantorel02");
    TModeHooks hooks;
    hooks.RunSaver = [] {
        Application.CreateForm(Scrn);
        Application.Run();
    };
    EXPECT_EQ(RunProgram({"/s"}, hooks), 1);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    // The text sought ends in a full stop that the failure text above does not have, so the report
    // must have added it.
    EXPECT_NE(boxes.Boxes[0].Text.find("Cannot create the window."), std::string::npos) << boxes.Boxes[0].Text;
    EXPECT_TRUE(sim.Announcements.empty());
    EXPECT_EQ(sim.CursorCount, 0);
    EXPECT_EQ(sim.Capture, 0u);
    EXPECT_EQ(sim.PresentCount, 0u);
}

INSTANTIATE_TEST_SUITE_P(SettingAndSize, Title, testing::Combine(testing::Bool(), testing::Values(8, 10)));

}  // namespace
}  // namespace vantorel
