// The message loop on the simulated backend and virtual time: order of
// service, timers, the idle hook and its pacing, modal loops, form creation,
// errors raised by handlers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/FramePacer.h"
#include "platform/Platform.h"
#include "platform/sim/SimBackend.h"
#include "platform/sim/SimFont.h"
#include "platform/sim/SimMessageBoxes.h"

namespace vantorel {
namespace {

// Drives the global Application loop against a simulated backend with virtual time, so the tests
// can expect exact milliseconds. A test arranges forms, timers and handlers, scripts later events
// with At, then lets RunFor or Run serve the loop; the handlers note what they see in logs and
// counters that are compared at the end. Application and Platform are shared by all tests, so the
// fixture puts its fakes in place and resets the application around each one. Tests that go
// through cases on a fresh backend must point Platform back at the fixture's before the fresh one
// is destroyed.
constexpr std::uint32_t WM_STEP = WM_USER + 1;
constexpr std::uint32_t WM_OTHER = WM_USER + 7;

// Owns the fakes that Platform points to. As members they outlive TearDown, so the forms can still
// reach them while they are being destroyed.
class LoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform.Backend = &sim;
        Platform.MessageBoxes = &boxes;
        Platform.Fonts = &font;
        Application.Reset();
    }
    void TearDown() override {
        // Comes before the pointers are cleared, because the forms are destroyed here and their
        // windows belong to the backend.
        Application.Reset();
        Platform.Backend = nullptr;
        Platform.MessageBoxes = nullptr;
        Platform.Fonts = nullptr;
    }
    // The form belongs to Application; the reference is good until Reset or DestroyForm. The first
    // form made in a test becomes the main form, which matters to the tests that call Run or
    // ShowMainForm.
    TForm& NewForm() {
        TForm* form = nullptr;
        Application.CreateForm(form);
        form->SetBounds(0, 0, 40, 30);
        return *form;
    }

    sim::SimBackend sim;
    sim::SimMessageBoxes boxes;
    TSimFont font;
    std::vector<std::string> log;
};

// One moment in which everything waits at once: a key, a posted message, a
// repaint and a due timer; the idle hook comes last.
TEST_F(LoopTest, ServesPostedThenInputThenRepaintThenTimerThenIdle) {
    TForm& form = NewForm();
    TImage& image = form.Add<TImage>();
    image.SetBounds(0, 0, 10, 10);
    // Hidden for now, so that showing it at 1000 is what asks for the repaint.
    image.SetVisible(false);
    TTimer& timer = form.Add<TTimer>();  // due at 1000
    TTimer& second = form.Add<TTimer>();  // due at 1000 too: after the first
    // Tags each entry with the number of presents so far, which shows on which side of the repaint
    // it was served.
    auto note = [&](const std::string& what) { log.push_back(what + "@" + std::to_string(sim.PresentCount)); };
    form.SetMessageHandler(WM_OTHER, [&](TMessage&) { note("message"); });
    form.OnKeyDown = [&](std::uint16_t, TShiftState) { note("key"); };
    timer.OnTimer = [&] { note("timer1"); };
    second.OnTimer = [&] { note("timer2"); };
    form.Show();
    // Stops one millisecond before both timers are due, with the first showing already presented.
    sim.RunFor(999);
    const std::size_t presents = sim.PresentCount;
    ASSERT_GE(presents, 1u);

    // The key goes in before the message, yet the message must be logged first: the order comes
    // from the kind of event, not from its arrival. The idle hook is set only here, so earlier
    // idle calls leave nothing in the log.
    sim.At(1000, [&] {
        sim.KeyDown(form.Id(), 'A');
        PostMessage(form, WM_OTHER);
        image.SetVisible(true);
        Application.OnIdle = [&](bool&) { note("idle"); };
    });
    sim.RunFor(1);
    sim.RunFor(20);  // the idle call waits for the next display frame after the present
    // p is the count before the repaint and q the count after it. With one present so far, the
    // message and the key carry @1, the timers and the idle call @2.
    const std::string p = std::to_string(presents), q = std::to_string(presents + 1);
    EXPECT_EQ(log, (std::vector<std::string>{"message@" + p, "key@" + p, "timer1@" + q, "timer2@" + q, "idle@" + q}));
}

TEST_F(LoopTest, ForeignMessageGoesToTheFormsHandler) {
    TForm& form = NewForm();
    std::vector<std::intptr_t> seen;
    form.SetMessageHandler(WM_OTHER, [&](TMessage& m) { seen.push_back(m.LParam); });
    sim.PostForeign(form.Id(), WM_OTHER, 0, 42);
    sim.PostForeign(form.Id(), WM_STEP, 0, 1);  // no handler: ignored
    PostMessage(form, WM_OTHER, 0, 7);          // posted messages come before input
    sim.RunFor(0);
    // The foreign 42 was sent first but waits with the input, so the posted 7 overtakes it; the 1
    // sent under WM_STEP leaves no trace.
    EXPECT_EQ(seen, (std::vector<std::intptr_t>{7, 42}));
}

TEST_F(LoopTest, MessageForADestroyedFormIsDropped) {
    TForm& first = NewForm();
    int handled = 0;
    PostMessage(first, WM_OTHER);
    Application.DestroyForm(first);
    // Made after the first form is gone, so a pending message matched to the wrong form, say by a
    // reused id, would be counted here.
    TForm& second = NewForm();
    second.SetMessageHandler(WM_OTHER, [&](TMessage&) { ++handled; });
    sim.RunFor(0);
    EXPECT_EQ(handled, 0);
}

// One timer script and the times at which the timer must fire. The script runs at time 0 on a new
// timer that already records its ticks, and may schedule further changes.
struct TimerCase {
    const char* Name;
    std::function<void(TTimer&, sim::SimBackend&)> Script;
    std::vector<TMilliseconds> Ticks;  // within 0 .. 3000 ms
};

TEST_F(LoopTest, TimerSemantics) {
    // A restart counts a full interval from the moment of the change: stopped and started at 600
    // with 1000 ms, the timer fires at 1600 and 2600; changed at 600 to 500 ms, it fires at 1100,
    // 1600, 2100 and 2600, and the next tick, 3100, is past the end. Calls that change nothing
    // keep the old schedule.
    const std::vector<TimerCase> cases = {
        {"fires at its interval", [](TTimer& t, auto&) { t.SetInterval(700); }, {700, 1400, 2100, 2800}},
        {"default interval 1000 ms", [](TTimer&, auto&) {}, {1000, 2000, 3000}},
        {"enabling a running timer does not restart it",
         [](TTimer& t, auto& s) { s.At(600, [&t] { t.SetEnabled(true); }); }, {1000, 2000, 3000}},
        {"a disabled timer never fires", [](TTimer& t, auto&) { t.SetEnabled(false); }, {}},
        {"enabling a stopped timer starts a full interval",
         [](TTimer& t, auto& s) { s.At(600, [&t] { t.SetEnabled(false), t.SetEnabled(true); }); }, {1600, 2600}},
        {"an interval change restarts a running timer",
         [](TTimer& t, auto& s) { s.At(600, [&t] { t.SetInterval(500); }); }, {1100, 1600, 2100, 2600}},
        {"the same interval does not restart it",
         [](TTimer& t, auto& s) { s.At(600, [&t] { t.SetInterval(1000); }); }, {1000, 2000, 3000}},
        {"an interval change of a stopped timer starts nothing",
         [](TTimer& t, auto& s) { t.SetEnabled(false), s.At(600, [&t] { t.SetInterval(500); }); }, {}},
        {"interval 0 never fires", [](TTimer& t, auto&) { t.SetInterval(0); }, {}},
        {"a timer that disables itself fires once",
         [](TTimer& t, auto&) { t.OnTimer = [&t, old = t.OnTimer] { old(), t.SetEnabled(false); }; }, {1000}},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new backend for each case starts the clock at 0 again.
        sim::SimBackend fresh;
        Platform.Backend = &fresh;
        std::vector<TMilliseconds> ticks;
        {
            // The inner block ends the timer's life while the backend it runs on is still the
            // current one.
            TTimer timer;
            // Set before the script runs, because the last case wraps this handler in its own.
            timer.OnTimer = [&] { ticks.push_back(fresh.Now()); };
            c.Script(timer, fresh);
            fresh.RunFor(3000);
        }
        EXPECT_EQ(ticks, c.Ticks);
        // The fresh backend dies at the end of this pass, so Platform must not keep pointing at
        // it.
        Platform.Backend = &sim;
    }
}

TEST_F(LoopTest, TimersGoOnInsideAModalLoop) {
    TTimer timer;
    timer.SetInterval(100);
    std::vector<TMilliseconds> ticks;
    timer.OnTimer = [&] { ticks.push_back(sim.Now()); };
    // A modal showing that lasts 350 ms: the loop inside still serves the timer.
    TForm& form = NewForm();
    TForm& dialog = NewForm();
    // ShowModal returns only when the dialog closes, so this handler stays on the stack from 0 to
    // 350.
    form.SetMessageHandler(WM_OTHER, [&](TMessage&) { dialog.ShowModal(); });
    PostMessage(form, WM_OTHER);
    sim.At(350, [&] { dialog.Close(); });
    sim.RunFor(500);
    // The ticks at 100 to 300 come from the loop inside ShowModal, those at 400 and 500 from the
    // outer one; the rhythm doesn't break where they change over.
    EXPECT_EQ(ticks, (std::vector<TMilliseconds>{100, 200, 300, 400, 500}));
}

// The done flag: left true the loop sleeps until the next event; left false
// it calls again at once.
TEST_F(LoopTest, IdleDoneFlag) {
    TTimer timer;  // an event each second
    int calls = 0, atZero = 0;
    Application.OnIdle = [&](bool& done) {
        ++calls;
        if (sim.Now() == 0) ++atZero;
        // The count has already gone up, so calls 1 to 9 clear the flag and the tenth leaves it
        // true, which lets the loop sleep.
        if (sim.Now() == 0 && atZero < 10) done = false;
    };
    sim.RunFor(5000);
    EXPECT_EQ(atZero, 10);             // nine times kept going, then slept
    // The fifth wait ends at 5000 together with the run, so it counts as a sleep but brings no
    // idle call.
    EXPECT_EQ(calls, 10 + 4);          // then once after each tick at 1000 .. 4000
    EXPECT_EQ(sim.Sleeps, 5u);         // five waits moved the clock, one per tick
}

// One setting of the pump and the times at which its eight steps must run. A step waits for a
// frame only when pacing is on and the steps draw.
struct PacingCase {
    const char* Name;
    bool Pacing;
    bool Draws;
    bool TimerRepaints;  // a 50 ms timer repaints part of the form, on frame times
    std::vector<TMilliseconds> StepTimes;
};

// Steps posted by the idle hook, as the saver's pump posts them, eight in all.
TEST_F(LoopTest, IdleStepsArePacedToDisplayFramesWhileTheyDraw) {
    // Frame n of a 60 Hz display falls at n * 1000 / 60, rounded down: frame 6 at 100, frame 7 at
    // 116 (116.67), frame 8 at 133, up to frame 13 at 216. Steps that needn't wait all run at 100,
    // where the pump starts.
    const std::vector<PacingCase> cases = {
        {"drawing steps: one per display frame", true, true, false, {100, 116, 133, 150, 166, 183, 200, 216}},
        {"a repaint in a frame takes no step's frame", true, true, true, {100, 116, 133, 150, 166, 183, 200, 216}},
        {"steps that draw nothing: back to back", true, false, false, {100, 100, 100, 100, 100, 100, 100, 100}},
        {"pacing off: back to back", false, true, false, {100, 100, 100, 100, 100, 100, 100, 100}},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Application.Reset();
        sim::SimBackend fresh;
        Platform.Backend = &fresh;
        Application.FramePacing = c.Pacing;
        TForm& form = NewForm();
        TPaintBox& box = form.Add<TPaintBox>();
        box.SetBounds(0, 0, 10, 10);
        form.Show();
        fresh.RunFor(100);  // shown and presented; the pump starts at 100
        std::vector<TMilliseconds> steps;
        form.SetMessageHandler(WM_STEP, [&](TMessage&) {
            steps.push_back(fresh.Now());
            // The drawing is what makes the next step wait for a frame.
            if (c.Draws) box.Canvas().FillRect({0, 0, 10, 10});
        });
        // Posts only while work remains; then the loop sleeps.
        Application.OnIdle = [&](bool&) {
            // The handler adds to the list before the loop is idle again, so exactly eight steps
            // are posted.
            if (steps.size() < 8) PostMessage(form, WM_STEP);
        };
        TTimer ticker;  // a timer between frames changes nothing in the rhythm
        ticker.SetInterval(c.TimerRepaints ? 50 : 5);
        // The area lies outside the paint box but inside the form. Counted from 100, the ticks at
        // 150 and 200 fall exactly on frames, where a repaint could take the frame from a step.
        if (c.TimerRepaints) ticker.OnTimer = [&] { form.Invalidate({20, 20, 30, 30}); };
        fresh.RunFor(200);
        EXPECT_EQ(steps, c.StepTimes);
        // Destroys the form while its backend still exists; only then does Platform go back to the
        // fixture's.
        Application.Reset();
        Platform.Backend = &sim;
    }
}

struct DisplayCase {
    const char* Name;
    double RefreshInterval;  // milliseconds, as the backend reports it
    std::vector<TMilliseconds> After;  // the first frame after 0, 1, 16, 17, 1000
};

// The one frame clock of every backend: the display's refresh, at most 60 a second.
TEST(FramePacer, FramesFollowTheDisplayAtMostSixtyASecond) {
    // 16 and 17 lie on either side of the first 60 Hz frame's exact time, 16.67.
    const std::vector<TMilliseconds> times = {0, 1, 16, 17, 1000};
    // The result is always later than the time given: at 16, the rounded time of frame 1, the
    // answer is 33, and at 1000, which is frame 60, it is 1016. An interval shorter than 1000 /
    // 60, such as 6.94 ms at 144 Hz, is raised to that; 0 stands for an unknown rate and gives 60
    // a second.
    const std::vector<DisplayCase> cases = {
        {"60 Hz", 1000.0 / 60, {16, 16, 33, 33, 1016}},
        {"unknown: 60 a second", 0, {16, 16, 33, 33, 1016}},
        {"144 Hz: capped at 60", 1000.0 / 144, {16, 16, 33, 33, 1016}},
        {"50 Hz", 20, {20, 20, 20, 20, 1020}},
        {"30 Hz", 1000.0 / 30, {33, 33, 33, 33, 1033}},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<TMilliseconds> after;
        for (TMilliseconds t : times) after.push_back(NextDisplayFrame(t, c.RefreshInterval));
        EXPECT_EQ(after, c.After);
    }
    // Long runs keep the exact grid: frame 60 000 of a 60 Hz display at 1000 s.
    EXPECT_EQ(NextDisplayFrame(999'999, 1000.0 / 60), 1'000'000);
}

TEST_F(LoopTest, DrawingStepsFollowTheBackendsRefreshInterval) {
    sim.Refresh = 20;  // a 50 Hz display
    TForm& form = NewForm();
    TPaintBox& box = form.Add<TPaintBox>();
    box.SetBounds(0, 0, 10, 10);
    form.Show();
    sim.RunFor(100);
    std::vector<TMilliseconds> steps;
    form.SetMessageHandler(WM_STEP, [&](TMessage&) {
        steps.push_back(sim.Now());
        box.Canvas().FillRect({0, 0, 10, 10});
    });
    Application.OnIdle = [&](bool&) {
        if (steps.size() < 4) PostMessage(form, WM_STEP);
    };
    sim.RunFor(100);
    // 100 is itself a frame of the 20 ms grid; on a 60 Hz grid the second step would come at 116.
    EXPECT_EQ(steps, (std::vector<TMilliseconds>{100, 120, 140, 160}));
}

TEST_F(LoopTest, PumpThatPostsNothingSleepsUntilTheNextTimer) {
    // It has no handler; its ticks alone wake the loop, and each wake lets the idle hook run once.
    TTimer hold;
    hold.SetInterval(10000);
    int idle = 0;
    Application.OnIdle = [&](bool&) { ++idle; };
    sim.RunFor(60000);
    EXPECT_EQ(idle, 6);  // at 0 and after the ticks at 10 s .. 50 s
    // The sixth sleep ends at 60 s with the run, so it has no idle call after it; the sixth call
    // is the one at 0.
    EXPECT_EQ(sim.Sleeps, 6u);
}

TEST_F(LoopTest, RepaintCausedByAStepComesBeforeTheNextStep) {
    TForm& form = NewForm();
    TImage& image = form.Add<TImage>();
    image.SetBounds(0, 0, 5, 5);
    form.Show();
    std::vector<std::size_t> presentsAtStep;
    form.SetMessageHandler(WM_STEP, [&](TMessage&) {
        presentsAtStep.push_back(sim.PresentCount);
        // Switching the image on or off makes each step leave a repaint behind.
        image.SetVisible(!image.Visible());
    });
    // With pacing off no step waits for a frame, so only the order of service can put a repaint
    // between two steps.
    Application.FramePacing = false;
    Application.OnIdle = [&](bool&) {
        if (presentsAtStep.size() < 4) PostMessage(form, WM_STEP);
    };
    sim.RunFor(10);
    ASSERT_EQ(presentsAtStep.size(), 4u);
    // Exactly one more present each time: the repaint is neither skipped nor merged with the next
    // step's.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(presentsAtStep[i], presentsAtStep[i - 1] + 1);
}

// Checks from inside OnCreate that the caller's reference already points to this form and that the
// constructor has finished adding its label. The reference is static so that the handler can reach
// it.
struct Created : TForm {
    static inline Created* Ref = nullptr;
    bool SawItself = false;
    Created() {
        OnCreate = [this] { SawItself = Ref == this && Controls().size() == 1; };
        Add<TLabel>("Label1");
    }
};
// Throws from OnCreate after noting whether the reference was set by then. Seen is static because
// the form no longer exists when the test reads it.
struct Failing : TForm {
    static inline Failing* Ref = nullptr;
    static inline bool Seen = false;
    Failing() {
        OnCreate = [] {
            Seen = Ref != nullptr;
            throw EConvertError("bad");
        };
    }
};
TEST_F(LoopTest, CreateFormSetsTheReferenceBeforeOnCreateAndMakesTheFirstTheMainForm) {
    Created& main = Application.CreateForm(Created::Ref);
    EXPECT_TRUE(main.SawItself);
    EXPECT_EQ(Application.MainForm(), &main);
    Created* second = nullptr;
    // A second form gets its own reference but must not take over as main form.
    Application.CreateForm(second);
    EXPECT_EQ(Application.MainForm(), &main);
}

TEST_F(LoopTest, CreateFormThatThrowsClearsTheReferenceAndDestroysTheForm) {
    EXPECT_THROW(Application.CreateForm(Failing::Ref), EConvertError);
    EXPECT_TRUE(Failing::Seen);
    EXPECT_EQ(Failing::Ref, nullptr);
    // A first form that fails must not stay behind as the main form either.
    EXPECT_EQ(Application.MainForm(), nullptr);
}

TEST_F(LoopTest, RunShowsAndActivatesTheMainFormOnceAndEndsWhenItCloses) {
    TForm& main = NewForm();
    int activations = 0;
    main.OnActivate = [&] { ++activations; };
    main.OnClose = [&](TCloseAction& action) {
        // Logs the action as it arrives, before any handler changes it: caHide is the default for
        // the main form too.
        log.push_back(action == caHide ? "close:hide" : "close:other");
    };
    main.OnKeyDown = [&](std::uint16_t, TShiftState) { main.Close(); };
    sim.At(250, [&] { sim.KeyDown(main.Id(), 'Q'); });
    // Nothing has shown the form yet; Run does that itself and returns when the key's handler
    // closes it, with the clock still at 250.
    Application.Run();
    EXPECT_EQ(sim.Now(), 250);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"close:hide"}));
    EXPECT_TRUE(Application.Terminated());
}

// A modal showing from the main form: the main form takes no input meanwhile,
// its messages and timers go on; Close ends it with mrCancel after OnClose.
TEST_F(LoopTest, ModalShowingAndClose) {
    TForm& main = NewForm();
    TForm& dialog = NewForm();
    int mainKeys = 0, dialogKeys = 0, mainMessages = 0, mainActivations = 0, dialogActivations = 0;
    int result = -1;
    bool hiddenAfter = false;
    main.OnKeyDown = [&](std::uint16_t, TShiftState) { ++mainKeys; };
    dialog.OnKeyDown = [&](std::uint16_t, TShiftState) { ++dialogKeys; };
    main.OnActivate = [&] { ++mainActivations; };
    dialog.OnActivate = [&] { ++dialogActivations; };
    // Records that OnClose runs while the dialog is still on screen; it is hidden afterwards,
    // before ShowModal returns.
    dialog.OnClose = [&](TCloseAction&) { log.push_back(dialog.Visible() ? "onclose:visible" : "onclose:hidden"); };
    main.SetMessageHandler(WM_OTHER, [&](TMessage&) { ++mainMessages; });
    main.SetMessageHandler(WM_STEP, [&](TMessage&) {
        // Blocks in the dialog's own loop until the close at 200, so "returned" can only follow
        // the OnClose entry.
        result = dialog.ShowModal();
        hiddenAfter = !dialog.Visible();
        log.push_back("returned");
    });
    // Activates the main form first, which gives the first of its two activations.
    Application.ShowMainForm();
    PostMessage(main, WM_STEP);
    sim.At(100, [&] {
        // Lost, because the dialog is modal; the message posted to the same form two lines below
        // is still served.
        sim.KeyDown(main.Id(), 'A');
        sim.KeyDown(dialog.Id(), 'B');
        PostMessage(main, WM_OTHER);
    });
    sim.At(200, [&] { dialog.Close(); });
    sim.RunFor(300);
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(hiddenAfter);
    EXPECT_EQ(log, (std::vector<std::string>{"onclose:visible", "returned"}));
    EXPECT_EQ(mainKeys, 0);
    EXPECT_EQ(dialogKeys, 1);
    EXPECT_EQ(mainMessages, 1);
    EXPECT_EQ(dialogActivations, 1);
    EXPECT_EQ(mainActivations, 2);  // shown, then the focus came back from the dialog
}

TEST_F(LoopTest, NestedModalShowingsEndInnermostFirst) {
    TForm& main = NewForm();
    TForm& outer = NewForm();
    TForm& inner = NewForm();
    outer.SetMessageHandler(WM_STEP, [&](TMessage&) {
        const int result = inner.ShowModal();
        log.push_back("inner=" + std::to_string(result) + "@" + std::to_string(sim.Now()));
    });
    main.SetMessageHandler(WM_STEP, [&](TMessage&) {
        // Posted before the modal loop starts, so it is the outer form's own loop that delivers it
        // and opens the inner form on top.
        PostMessage(outer, WM_STEP);
        const int result = outer.ShowModal();
        log.push_back("outer=" + std::to_string(result) + "@" + std::to_string(sim.Now()));
    });
    int keysToOuter = 0;
    outer.OnKeyDown = [&](std::uint16_t, TShiftState) { ++keysToOuter; };
    PostMessage(main, WM_STEP);
    sim.At(100, [&] { sim.KeyDown(outer.Id(), 'X'); });  // the inner one is modal now
    // Setting a result ends the showing without a call to Close, and ShowModal returns that value.
    sim.At(200, [&] { inner.SetModalResult(mrOk); });
    // By now the inner form has ended and the outer one takes input again, so Y is counted where X
    // at 100 was not.
    sim.At(300, [&] { sim.KeyDown(outer.Id(), 'Y'); });
    sim.At(400, [&] { outer.Close(); });
    sim.RunFor(500);
    // mrOk is 1, and mrCancel, the result of a plain Close, is 2.
    EXPECT_EQ(log, (std::vector<std::string>{"inner=1@200", "outer=2@400"}));
    EXPECT_EQ(keysToOuter, 1);
}

TEST_F(LoopTest, OnCloseWithCaNoneKeepsAModalFormOpenAndTerminateEndsIt) {
    TForm& main = NewForm();
    TForm& dialog = NewForm();
    int closes = 0, result = -1;
    dialog.OnClose = [&](TCloseAction& action) {
        ++closes;
        // Refuses each close. This holds against Close, but not against Terminate.
        action = caNone;
    };
    main.SetMessageHandler(WM_STEP, [&](TMessage&) { result = dialog.ShowModal(); });
    PostMessage(main, WM_STEP);
    sim.At(100, [&] { dialog.Close(); });
    sim.At(200, [&] {
        // The close at 100 was refused, so the dialog is still up 100 ms later.
        EXPECT_TRUE(dialog.Visible());
        Application.Terminate();
    });
    sim.RunFor(300);
    EXPECT_EQ(result, mrCancel);
    // One call from Close at 100 and one more as Terminate ends the showing; the second refusal is
    // overruled, and the result is still mrCancel.
    EXPECT_EQ(closes, 2);
}

TEST_F(LoopTest, ShowingAVisibleFormModallyIsAnError) {
    TForm& form = NewForm();
    form.Show();
    // It must throw instead of entering a modal loop, which nothing in this test would end.
    EXPECT_THROW(form.ShowModal(), Exception);
}

// An error escaping any handler goes to the standard error box; the loop goes on.
TEST_F(LoopTest, ErrorInAHandlerShowsTheStandardBoxAndTheLoopGoesOn) {
    // The box title comes from this name: the extension goes and the capitals become "Vantorel02".
    Application.SetExeName("VANTOREL02.SCR");
    // Each case raises the same error from a different kind of handler, so one set of checks fits
    // them all.
    const std::vector<std::pair<const char*, std::function<void(TForm&, TTimer&)>>> cases = {
        {"message", [](TForm& f, TTimer&) {
             f.SetMessageHandler(WM_OTHER, [](TMessage&) { throw EConvertError("'x' is not a valid integer value"); });
             PostMessage(f, WM_OTHER);
         }},
        {"timer", [](TForm&, TTimer& t) { t.OnTimer = [] { throw EConvertError("'x' is not a valid integer value"); }; }},
        {"key", [this](TForm& f, TTimer&) {
             f.OnKeyDown = [](std::uint16_t, TShiftState) { throw EConvertError("'x' is not a valid integer value"); };
             sim.KeyDown(f.Id(), 'K');
         }},
        {"activation", [](TForm& f, TTimer&) {
             f.OnActivate = [] { throw EConvertError("'x' is not a valid integer value"); };
             f.Show();
         }},
        {"idle", [](TForm&, TTimer&) {
             Application.OnIdle = [](bool&) {
                 Application.OnIdle = nullptr;
                 throw EConvertError("'x' is not a valid integer value");
             };
         }},
    };
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        Application.Reset();
        // Boxes[0] below must belong to this case, not to the one before.
        boxes.Boxes.clear();
        TForm& form = NewForm();
        // Keeps the default 1000 ms, so in the timer case the error comes before the later timer's
        // tick at 1500, which shows that the loop has survived.
        TTimer& failing = form.Add<TTimer>();
        TTimer& later = form.Add<TTimer>();
        later.SetInterval(1500);
        int laterTicks = 0;
        later.OnTimer = [&] { ++laterTicks; };
        arrange(form, failing);
        sim.RunFor(1500);
        ASSERT_GE(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Title, "Vantorel02");
        // The box adds the full stop that the error's own text lacks.
        EXPECT_EQ(boxes.Boxes[0].Text, "'x' is not a valid integer value.");
        EXPECT_EQ(boxes.Boxes[0].Icon, MessageIcon::Stop);
        EXPECT_EQ(laterTicks, 1);
    }
}

// A fault of the system itself (no font at all) is no handler's to show: it
// leaves the loop, with no box, for the last-chance report.
TEST_F(LoopTest, AFatalErrorInAHandlerLeavesTheLoopWithoutABox) {
    TForm& form = NewForm();
    TTimer& failing = form.Add<TTimer>();
    failing.SetInterval(100);
    failing.OnTimer = [] { throw EFatalError("No font can stand for \"System\""); };
    form.Show();
    // The error passes out through RunFor to its caller.
    EXPECT_THROW(sim.RunFor(1000), EFatalError);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(LoopTest, ProcessMessagesServesWhatWaitsAndNeverWaits) {
    TForm& form = NewForm();
    int handled = 0, idle = 0;
    form.SetMessageHandler(WM_OTHER, [&](TMessage&) {
        // Posts again from inside the handler, twice; messages that arrive during the call are
        // served by the same call, which makes three.
        if (++handled < 3) PostMessage(form, WM_OTHER);
    });
    Application.OnIdle = [&](bool&) { ++idle; };
    // Due at 1000: a ProcessMessages that waited for it would move the clock off 0.
    TTimer timer;
    PostMessage(form, WM_OTHER);
    Application.ProcessMessages();
    EXPECT_EQ(handled, 3);
    EXPECT_EQ(idle, 0);
    EXPECT_EQ(sim.Now(), 0);
}

TEST_F(LoopTest, ALoopWithNothingToWakeItStalls) {
    TForm& main = NewForm();
    (void)main;
    // With no timer, input or scripted event left, virtual time has nothing to move to, so the
    // simulated backend throws instead of waiting forever.
    EXPECT_THROW(Application.Run(), sim::SimStalled);
}

}  // namespace
}  // namespace vantorel
