// The saver on several monitors, on the simulated backend: which monitor gets
// the saver window and which a cover, how the covers look and live, input on
// a cover with one pointer anchor for every monitor, monitors that come, go
// or change while the saver runs, and the setup dialog's test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/DialogRecorder.h"
#include "saver/Covers.h"
#include "setup/Ssetup.h"
#include "startup/Startup.h"
#include "tests/sim_fixture.h"

namespace vantorel {
namespace {

constexpr TRect kPrimary{0, 0, 1024, 768};
constexpr TRect kRight{1024, 0, 1824, 600};
constexpr TRect kLeft{-800, 100, 0, 700};
constexpr TRect kAbove{0, -1080, 1920, 0};

TMonitor Primary(const TRect& bounds) { return {bounds, true}; }
TMonitor Other(const TRect& bounds) { return {bounds, false}; }

// ---- which monitors get a cover ------------------------------------------------

struct CoverCase {
    const char* Name;
    std::vector<TMonitor> Monitors;
    TRect Covered;
    std::vector<TRect> Want;
};
void PrintTo(const CoverCase& c, std::ostream* out) { *out << c.Name; }

class MonitorsToCoverCases : public testing::TestWithParam<CoverCase> {};

TEST_P(MonitorsToCoverCases, EveryMonitorNotWhollyUnderTheWindowOnce) {
    EXPECT_EQ(MonitorsToCover(GetParam().Monitors, GetParam().Covered), GetParam().Want);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MonitorsToCoverCases,
    testing::Values(
        CoverCase{"one monitor", {Primary(kPrimary)}, kPrimary, {}},
        CoverCase{"a second to the right", {Primary(kPrimary), Other(kRight)}, kPrimary, {kRight}},
        CoverCase{"left and above, in the system's order",
                  {Other(kAbove), Primary(kPrimary), Other(kLeft)}, kPrimary, {kAbove, kLeft}},
        CoverCase{"a mirror of the primary", {Primary(kPrimary), Other(kPrimary)}, kPrimary, {}},
        CoverCase{"a smaller mirror inside it", {Primary(kPrimary), Other({0, 0, 800, 600})}, kPrimary, {}},
        CoverCase{"one overlapping it in part", {Primary(kPrimary), Other({1000, 0, 1800, 600})}, kPrimary,
                  {TRect{1000, 0, 1800, 600}}},
        CoverCase{"two mirrors of one other monitor", {Primary(kPrimary), Other(kRight), Other(kRight)}, kPrimary,
                  {kRight}},
        CoverCase{"a monitor of no size", {Primary(kPrimary), Other({1024, 0, 1024, 600})}, kPrimary, {}},
        CoverCase{"the primary grown past the window", {Primary({0, 0, 1280, 1024})}, kPrimary,
                  {TRect{0, 0, 1280, 1024}}},
        CoverCase{"a window covering nothing yet", {Primary(kPrimary), Other(kRight)}, TRect{},
                  {kPrimary, kRight}}));

// ---- the saver on several monitors -----------------------------------------------

class MonitorsTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        Profile("BackSetup=$00008000\n");  // green
        RunTime.TestRun = true;            // input closes at once, without a password check
    }

    TScrn& Start(std::vector<TMonitor> monitors) {
        sim.SetMonitors(std::move(monitors));
        Application.ProcessMessages();
        StartSaver();
        Application.ProcessMessages();
        return *Scrn;
    }
    std::vector<TWindowId> CoverIds() const {
        std::vector<TWindowId> ids;
        for (const TForm* cover : Scrn->Covers.Forms()) ids.push_back(cover->Id());
        return ids;
    }
    std::vector<TRect> ShownCovers() const {
        std::vector<TRect> shown;
        for (const TWindowId id : CoverIds())
            if (const sim::SimWindow* w = sim.Window(id); w && w->Visible) shown.push_back(w->Bounds);
        return shown;
    }
    // Every presented pixel of the window has the colour.
    bool Filled(TWindowId id, TColor color) const {
        const sim::SimWindow* w = sim.Window(id);
        if (!w || w->Width != w->Bounds.Width() || w->Height != w->Bounds.Height() || w->Pixels.empty()) return false;
        const TPixel want = ColorToPixel(color);
        return std::all_of(w->Pixels.begin(), w->Pixels.end(), [want](TPixel p) { return p == want; });
    }
    bool LastRaisedIsTheSaver() const { return !sim.TopmostCalls.empty() && sim.TopmostCalls.back() == Scrn->Id(); }
};

struct LayoutCase {
    const char* Name;
    std::vector<TMonitor> Monitors;
    TRect Saver;
    std::vector<TRect> Covers;
};
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.Name; }

class SaverLayouts : public MonitorsTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(SaverLayouts, TheSaverOnThePrimaryAndAGreenTopmostCoverOnEveryOther) {
    const LayoutCase& c = GetParam();
    TScrn& saver = Start(c.Monitors);
    EXPECT_EQ(saver.BoundsRect(), c.Saver);
    EXPECT_EQ(sim.Window(saver.Id())->Bounds, c.Saver);
    EXPECT_EQ(ShownCovers(), c.Covers);
    for (const TWindowId id : CoverIds()) {
        const sim::SimWindow* w = sim.Window(id);
        EXPECT_EQ(w->BorderStyle, bsNone);
        EXPECT_TRUE(w->Topmost);
        EXPECT_TRUE(Filled(id, 0x008000)) << "cover " << id;
    }
    // The saver window is raised after its covers, so an overlap shows the saver.
    EXPECT_TRUE(LastRaisedIsTheSaver());
    // One hidden cursor for all, the capture and the focus on the saver window.
    EXPECT_EQ(sim.CursorCount, -1);
    EXPECT_EQ(sim.Capture, saver.Id());
    EXPECT_EQ(Application.ActiveForm(), &saver);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, SaverLayouts,
    testing::Values(
        LayoutCase{"one monitor", {Primary(kPrimary)}, kPrimary, {}},
        LayoutCase{"two of different sizes", {Primary(kPrimary), Other(kRight)}, kPrimary, {kRight}},
        LayoutCase{"three around the primary", {Other(kLeft), Primary(kPrimary), Other(kAbove)}, kPrimary,
                   {kLeft, kAbove}},
        LayoutCase{"the primary right of the other", {Other(kPrimary), Primary({1024, 0, 1824, 600})},
                   TRect{1024, 0, 1824, 600}, {kPrimary}},
        LayoutCase{"a mirror of the primary", {Primary(kPrimary), Other(kPrimary)}, kPrimary, {}}));

TEST_F(MonitorsTest, CoversAreHiddenAtTheCloseAndGoWithTheSaverWindow) {
    RunTime.TestRun = false;
    StartupState.SaverMode = smRun;  // no registry here: the attempt closes
    Start({Primary(kPrimary), Other(kRight), Other(kLeft)});
    const std::vector<TWindowId> covers = CoverIds();
    ASSERT_EQ(covers.size(), 2u);
    sim.KeyDown(Scrn->Id(), 'A');
    Application.ProcessMessages();
    ASSERT_TRUE(Application.Terminated());
    for (const TWindowId id : covers) EXPECT_FALSE(sim.Window(id)->Visible);
    EXPECT_EQ(sim.CursorCount, 0);
    // A monitor that comes after the close gets nothing.
    sim.SetMonitors({Primary(kPrimary), Other(kRight), Other(kLeft), Other(kAbove)});
    Application.ProcessMessages();
    EXPECT_EQ(CoverIds(), covers);
    const std::size_t destroyed = sim.WindowsDestroyed;
    Application.DestroyForm(*Scrn);
    Scrn = nullptr;
    EXPECT_EQ(sim.WindowsDestroyed, destroyed + 3);
    for (const TWindowId id : covers) EXPECT_EQ(sim.Window(id), nullptr);
    StartupState = {};
}

TEST_F(MonitorsTest, KeysAndButtonsOnACoverEndTheSaver) {
    for (const bool key : {true, false}) {
        SCOPED_TRACE(key ? "key" : "button");
        Application.Reset();
        Start({Primary(kPrimary), Other(kRight)});
        sim.LoseCapture();  // the cover takes its own input
        const TWindowId cover = CoverIds().at(0);
        if (key) {
            sim.KeyDown(cover, 'Q');
        } else {
            sim.MouseDown(cover, mbRight, 0, 400, 300);
        }
        Application.ProcessMessages();
        EXPECT_TRUE(Application.Terminated());
    }
}

// ---- one anchor across the monitors -------------------------------------------------

// A pointer event on the saver window (0) or on the cover of a monitor (its index).
struct Move {
    int On;
    std::int32_t X, Y;  // in that window's coordinates
};
struct AnchorCase {
    const char* Name;
    std::vector<Move> Moves;  // the first one records the anchor
    int ClosesAt;             // the closing move's index; -1 none
};
void PrintTo(const AnchorCase& c, std::ostream* out) { *out << c.Name; }

// The saver at kPrimary; cover 1 at kRight (x + 1024), cover 2 at kLeft (x - 800, y + 100).
class AcrossMonitors : public MonitorsTest, public testing::WithParamInterface<std::tuple<AnchorCase, bool>> {};

TEST_P(AcrossMonitors, MovesCountAgainstOneAnchorWhicheverWindowTheyComeFrom) {
    const auto& [c, captured] = GetParam();
    Start({Primary(kPrimary), Other(kRight), Other(kLeft)});
    // With the capture the saver window gets every event, moved into its
    // coordinates; without it each cover takes its own.
    if (!captured) sim.LoseCapture();
    const std::vector<TWindowId> covers = CoverIds();
    ASSERT_EQ(covers.size(), 2u);
    int closedAt = -1;
    for (std::size_t i = 0; i < c.Moves.size() && closedAt < 0; ++i) {
        const Move& m = c.Moves[i];
        sim.MouseMove(m.On == 0 ? Scrn->Id() : covers[static_cast<std::size_t>(m.On - 1)], 0, m.X, m.Y);
        Application.ProcessMessages();
        if (Application.Terminated()) closedAt = static_cast<int>(i);
    }
    EXPECT_EQ(closedAt, c.ClosesAt);
}

std::vector<Move> SweepToTheRight() {
    std::vector<Move> moves;
    for (std::int32_t x = 900; x < 1024; x += 10) moves.push_back({0, x, 300});
    for (std::int32_t x = 0; x < 800; x += 10) moves.push_back({1, x, 300});
    return moves;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, AcrossMonitors,
    testing::Combine(
        testing::Values(
            AnchorCase{"from the saver onto the right cover, 6 and 3", {{0, 1020, 100}, {1, 2, 103}}, 1},
            AnchorCase{"the same x on the right cover is 1024 further", {{0, 5, 100}, {1, 5, 200}}, 1},
            AnchorCase{"onto the right cover, 4 and 2, then 4 and 3",
                       {{0, 1020, 100}, {1, 0, 102}, {1, 0, 103}}, 2},
            AnchorCase{"from the right cover back onto the saver", {{1, 10, 10}, {0, 1031, 13}}, 1},
            AnchorCase{"across the left edge, 3 and 3", {{2, 799, 200}, {0, 2, 303}}, 1},
            AnchorCase{"across the left edge, 3 and 2", {{2, 799, 200}, {0, 2, 302}}, -1},
            AnchorCase{"a level sweep from the saver over the right cover", SweepToTheRight(), -1},
            AnchorCase{"between the covers, never on the saver", {{1, 0, 500}, {2, 0, 0}}, 1}),
        testing::Bool()));

// ---- monitors that change while the saver runs ----------------------------------------

TEST_F(MonitorsTest, CoversFollowMonitorsAddedRemovedAndChanged) {
    TScrn& saver = Start({Primary(kPrimary)});
    EXPECT_TRUE(ShownCovers().empty());

    struct Step {
        const char* Name;
        std::vector<TMonitor> Monitors;
        std::vector<TRect> Covers;
    };
    const Step steps[] = {
        {"a second plugged in", {Primary(kPrimary), Other(kRight)}, {kRight}},
        {"a third", {Primary(kPrimary), Other(kRight), Other(kAbove)}, {kRight, kAbove}},
        {"the second resized", {Primary(kPrimary), Other({1024, 0, 2304, 1024}), Other(kAbove)},
         {kAbove, TRect{1024, 0, 2304, 1024}}},
        {"the third unplugged", {Primary(kPrimary), Other({1024, 0, 2304, 1024})}, {TRect{1024, 0, 2304, 1024}}},
        {"the other one made primary", {Other(kPrimary), Primary({1024, 0, 2304, 1024})},
         {TRect{1024, 0, 2304, 1024}}},
        {"back to one", {Primary(kPrimary)}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        const std::size_t raised = sim.TopmostCalls.size();
        sim.SetMonitors(step.Monitors);
        sim.RunFor(1000);
        EXPECT_EQ(ShownCovers(), step.Covers);
        for (const TWindowId id : CoverIds()) EXPECT_TRUE(Filled(id, 0x008000)) << "cover " << id;
        // The covers gone are gone for good; a new one goes under the saver window.
        EXPECT_EQ(CoverIds().size(), step.Covers.size());
        if (sim.TopmostCalls.size() > raised) {
            EXPECT_TRUE(LastRaisedIsTheSaver());
        }
        // The saver window stays where the first activation put it.
        EXPECT_EQ(saver.BoundsRect(), kPrimary);
        EXPECT_FALSE(Application.Terminated());
    }
    EXPECT_EQ(sim.CursorCount, -1);
}

// ---- the setup dialog's test run ------------------------------------------------------

TEST_F(MonitorsTest, TheTestRunCoversEveryMonitorInTheChosenColourAndTakesInputOnACover) {
    RunTime.TestRun = false;
    sim.TimeLimit = 60'000;  // a test window that never closes stalls the run soon
    TRecordingWidgets widgets;
    Platform.Widgets = &widgets;
    sim.SetMonitors({Primary(kPrimary), Other(kRight)});
    Application.CreateForm(vantorel::Setup);
    Application.ShowMainForm();
    TSetup& setup = *vantorel::Setup;
    widgets.ColorAnswers = {clRed};
    const auto press = [&](const TWinControl& control) {
        const TEvent e = NotificationEvent(control, TNotifyCode::Click, 0);
        sim.PostForeign(e.Window, e.Msg, e.WParam, e.LParam);
        Application.ProcessMessages();
    };
    press(*setup.BackgroundButton);

    std::vector<TRect> covered;
    bool red = false;
    std::vector<TWindowId> covers;
    sim.After(1500, [&] {
        ASSERT_NE(Scrn, nullptr);
        covered = ShownCovers();
        covers = CoverIds();
        red = !covers.empty() && Filled(covers[0], clRed);
        // The saver window is shown modally; its cover still takes input.
        sim.KeyDown(covers.at(0), 'A');
    });
    press(*setup.TestButton);
    sim.RunFor(0);
    EXPECT_EQ(covered, std::vector<TRect>{kRight});
    EXPECT_TRUE(red);
    EXPECT_EQ(Scrn, nullptr);
    for (const TWindowId id : covers) EXPECT_EQ(sim.Window(id), nullptr);
    EXPECT_EQ(Application.ActiveForm(), &setup);
    EXPECT_FALSE(Application.Terminated());
    EXPECT_EQ(sim.CursorCount, 0);
    vantorel::Setup = nullptr;
}

}  // namespace
}  // namespace vantorel
