// The Qt backend of canvas forms on Qt's offscreen platform (a 1024 x 768
// screen): windows covering the screen, presented rectangles seen in the
// window, input turned into events, the cursor counter, the waits, the frame
// pace and the close on a termination signal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/FramePacer.h"
#include "platform/Platform.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtSession.h"

namespace vantorel::qt {
namespace {

// Drives QtBackend through a real Qt application without a display. Session builds that
// application once for the whole program, while each fixture test makes its own backend on it.
// Tests show a window under form id 1, send Qt events or present pixels, and then read what the
// backend queued with Drain or Next, or grab the widget's picture. Most drain once before acting,
// so that events from showing the window are not counted. The signal test runs the global
// Application on the backend, and the last test checks the choice of the Qt platform from plain
// arguments.
constexpr TScreenSize kScreen{1024, 768};

// One Qt application for the whole test program, on an offscreen screen of kScreen.
QtSession& Session() {
    // The static's initializer runs once, on the first call. Its order matters: the screen file is
    // written, the variable naming it is set, and only then is the application made, which picks
    // its platform while it starts. The file can go after that.
    static QtSession* session = [] {
        // One file per process: the test programs run side by side.
        const auto config = std::filesystem::temp_directory_path() /
                            ("vantorel02_qt_backend_screen_" + std::to_string(getpid()) + ".json");
        std::ofstream(config) << R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1024, "height": 768,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        const std::string platform = "offscreen:configfile=" + config.string();
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
        auto* made = new QtSession("qt_backend_test");  // lives until the program ends, like the desktop's
        made->App();  // reads the file
        std::filesystem::remove(config);
        return made;
    }();
    return *session;
}

class QtBackendTest : public ::testing::Test {
protected:
    // The session is shared, but the backend is new for every test, so queued events and the
    // cursor counter start afresh.
    QtBackendTest() : backend(Session()) {}

    // A shown window of the form id 1 with the bounds.
    QWidget& Window(const TRect& bounds, TBorderStyle style = bsNone) {
        backend.CreateWindow(1, {bounds, style});
        backend.SetWindowVisible(1, true);
        QWidget* widget = backend.Widget(1);
        EXPECT_NE(widget, nullptr);
        return *widget;
    }
    // Every event that waits now, Qt's own included.
    std::vector<TEvent> Drain() {
        // PollEvent gives false once nothing waits, which ends the loop.
        std::vector<TEvent> events;
        TEvent event;
        while (backend.PollEvent(event)) events.push_back(event);
        return events;
    }
    std::optional<TEvent> Next() {
        TEvent event;
        if (!backend.PollEvent(event)) return std::nullopt;
        return event;
    }

    QtBackend backend;
};

TEST_F(QtBackendTest, ASaverWindowCoversTheScreenFramelessAndOnTop) {
    EXPECT_EQ(backend.ScreenSize().Width, kScreen.Width);
    EXPECT_EQ(backend.ScreenSize().Height, kScreen.Height);
    // The window starts smaller than the screen, 420 x 263, so a show at its first bounds would be
    // told apart from one at full size.
    QWidget& widget = Window({294, 176, 714, 439});
    // Shown and made full-screen in one turn: it maps once, at the screen's size.
    struct ShowWatch final : QObject {
        std::vector<QRect> shownAt;
        bool eventFilter(QObject* object, QEvent* event) override {
            // The filter is installed after SetWindowVisible and still has to see the Show event,
            // so the widget must not be mapped before the new bounds are set.
            if (event->type() == QEvent::Show) shownAt.push_back(static_cast<QWidget*>(object)->geometry());
            // False passes the event on, so the widget still handles it.
            return false;
        }
    } watch;
    widget.installEventFilter(&watch);
    backend.SetWindowBounds(1, {0, 0, kScreen.Width, kScreen.Height});
    Drain();
    widget.removeEventFilter(&watch);
    // Exactly one entry: a second show, or one at the first bounds, would fail here.
    EXPECT_EQ(watch.shownAt, (std::vector<QRect>{QRect(0, 0, kScreen.Width, kScreen.Height)}));
    EXPECT_EQ(widget.geometry(), QRect(0, 0, kScreen.Width, kScreen.Height));
    EXPECT_TRUE(widget.isVisible());
    const Qt::WindowFlags flags = widget.windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::X11BypassWindowManagerHint);
    EXPECT_NE(backend.NativeHandle(1), 0u);
    // An id without a window gives handle 0.
    EXPECT_EQ(backend.NativeHandle(2), 0u);
}

TEST_F(QtBackendTest, PresentedRectanglesAndOnlyThoseReachTheWindow) {
    constexpr int w = 64, h = 48;
    QWidget& widget = Window({0, 0, w, h});
    // A pixel is 0x00RRGGBB; the last value handed to Present with the buffer is the row length in
    // pixels, here the width itself.
    std::vector<std::uint32_t> pixels(w * h, 0x00112233);
    const TRect all{0, 0, w, h};
    backend.Present(1, {pixels.data(), w, h, w}, &all, 1);
    // New pixels everywhere, but only two rectangles presented.
    std::fill(pixels.begin(), pixels.end(), 0x00C0FFEE);
    // Right and bottom are exclusive: the first rectangle covers x 8 to 19 and y 8 to 15, which is
    // 12 x 8 = 96 pixels.
    const TRect dirty[] = {{8, 8, 20, 16}, {30, 20, 64, 48}};
    backend.Present(1, {pixels.data(), w, h, w}, dirty, 2);
    Drain();

    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(w, h));
    auto inDirty = [&](int x, int y) {
        for (const TRect& r : dirty)
            if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return true;
        return false;
    };
    // Wrong pixels are counted and checked once, so a fault gives one message and not up to 64 x
    // 48 = 3072. The mask drops the top byte, which Format_RGB32 fills with 0xFF.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((shown.pixel(x, y) & 0xFFFFFF) != (inDirty(x, y) ? 0xC0FFEEu : 0x112233u)) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST_F(QtBackendTest, AreasNeverPresentedAreExposedToTheForm) {
    QWidget& widget = Window({0, 0, 64, 48});
    // Takes out the exposures caused by showing the window, when nothing at all had been presented
    // yet.
    Drain();
    std::vector<std::uint32_t> pixels(64 * 48, 0x00FF0000);
    const TRect left{0, 0, 32, 48};
    backend.Present(1, {pixels.data(), 64, 48, 64}, &left, 1);
    Drain();
    // The picture itself is not needed: grabbing makes the widget paint its whole area, and the
    // half without pixels has to come back as Expose events.
    widget.grab();
    const std::vector<TEvent> events = Drain();
    ASSERT_FALSE(events.empty());
    for (const TEvent& e : events) {
        EXPECT_EQ(e.Kind, TEventKind::Expose);
        EXPECT_EQ(e.Window, 1u);
        EXPECT_GE(e.Area.Left, 32) << "a presented area was exposed";
    }
    // The window is 64 wide and its left 32 columns were presented, so exactly the right half is
    // left over.
    EXPECT_EQ(events.front().Area, (TRect{32, 0, 64, 48}));
}

// One key sent to the window, and the virtual key and shift state that the form should get for it.
struct KeyCase {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    std::optional<std::uint16_t> VirtualKey;  // nothing: the form does not see it
    TShiftState Shift;
};

TEST_F(QtBackendTest, KeyPressesBecomeWindowsVirtualKeys) {
    QWidget& widget = Window({0, 0, 100, 100});
    Drain();
    // Letters and digits have their ASCII codes, keypad digits count from 0x60 (5 gives 0x65) and
    // function keys from 0x70 (F12 gives 0x70 + 11 = 0x7B). Tab reaches the form only with Ctrl
    // held, and a key without a mapping arrives as 0xFF instead of being dropped. The keypad
    // modifier adds nothing to the shift state.
    const KeyCase cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0x41, 0},
        {Qt::Key_Z, Qt::ShiftModifier, 0x5A, ssShift},
        {Qt::Key_7, Qt::NoModifier, 0x37, 0},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0x31, ssShift},  // Shift+1 names the key 1
        {Qt::Key_5, Qt::KeypadModifier, 0x65, 0},            // VK_NUMPAD5
        {Qt::Key_F1, Qt::NoModifier, 0x70, 0},
        {Qt::Key_F12, Qt::NoModifier, 0x7B, 0},
        {Qt::Key_F4, Qt::AltModifier, 0x73, ssAlt},
        {Qt::Key_Left, Qt::NoModifier, 0x25, 0},
        {Qt::Key_Down, Qt::NoModifier, 0x28, 0},
        {Qt::Key_Return, Qt::NoModifier, 0x0D, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D, 0},
        {Qt::Key_Escape, Qt::NoModifier, 0x1B, 0},
        {Qt::Key_Space, Qt::NoModifier, 0x20, 0},
        {Qt::Key_Shift, Qt::NoModifier, 0x10, ssShift},  // the modifier's own press holds it
        {Qt::Key_Control, Qt::NoModifier, 0x11, ssCtrl},
        {Qt::Key_Alt, Qt::NoModifier, 0x12, ssAlt},
        {Qt::Key_Tab, Qt::ControlModifier, 0x09, ssCtrl},
        {Qt::Key_Tab, Qt::NoModifier, std::nullopt, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, std::nullopt, 0},
        {Qt::Key_Adiaeresis, Qt::NoModifier, 0xFF, 0},
    };
    for (const KeyCase& c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.Key, c.Modifiers);
        QCoreApplication::sendEvent(&widget, &press);
        // The release is sent as well, to show that it queues nothing: one event per pair is
        // expected below.
        QKeyEvent release(QEvent::KeyRelease, c.Key, c.Modifiers);
        QCoreApplication::sendEvent(&widget, &release);
        std::vector<TEvent> events = Drain();
        // The window never presented pixels: repaints of it are exposures, not keys.
        std::erase_if(events, [](const TEvent& e) { return e.Kind == TEventKind::Expose; });
        if (!c.VirtualKey) {
            EXPECT_TRUE(events.empty()) << "key " << std::hex << c.Key;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << "key " << std::hex << c.Key;
        EXPECT_EQ(events[0].Kind, TEventKind::KeyDown);
        EXPECT_EQ(events[0].Window, 1u);
        EXPECT_EQ(events[0].Key, *c.VirtualKey) << "key " << std::hex << c.Key;
        EXPECT_EQ(events[0].Shift, c.Shift) << "key " << std::hex << c.Key;
    }
}

TEST_F(QtBackendTest, EveryAutoRepeatedPressIsAKeyDown) {
    QWidget& widget = Window({0, 0, 100, 100});
    Drain();
    for (int i = 0; i < 3; ++i) {
        // The last argument marks auto-repeat: the first press is a real one, the next two are
        // repeats.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", i > 0);
        QCoreApplication::sendEvent(&widget, &press);
    }
    EXPECT_EQ(Drain().size(), 3u);
}

TEST_F(QtBackendTest, PointerEventsArriveInWindowCoordinates) {
    QWidget& widget = Window({100, 50, 400, 350});
    Drain();
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The window stands at (100, 50), so the local point (10, 12) is (110, 62) on the screen.
        // Both are passed on, and the event must carry the local one.
        QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, modifiers);
        QCoreApplication::sendEvent(&widget, &event);
    };
    EXPECT_TRUE(widget.hasMouseTracking());
    send(QEvent::MouseMove, {10, 12}, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, {20, 30}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseButtonRelease, {20, 30}, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, {20, 30}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonDblClick, {20, 30}, Qt::LeftButton, Qt::LeftButton);  // the same press again
    send(QEvent::MouseButtonPress, {5, 6}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseButtonPress, {5, 6}, Qt::MiddleButton, Qt::MiddleButton);
    send(QEvent::MouseMove, {299.5, 0}, Qt::NoButton, Qt::NoButton, Qt::ShiftModifier);

    const std::vector<TEvent> events = Drain();
    // Eight events were sent and six arrive: the release gives none, and the double click gives
    // none because its press was already reported.
    ASSERT_EQ(events.size(), 6u);
    auto expect = [](const TEvent& e, TEventKind kind, std::int32_t x, std::int32_t y, TShiftState shift) {
        EXPECT_EQ(e.Kind, kind);
        EXPECT_EQ(e.Window, 1u);
        EXPECT_EQ(e.X, x);
        EXPECT_EQ(e.Y, y);
        EXPECT_EQ(e.Shift, shift);
    };
    expect(events[0], TEventKind::MouseMove, 10, 12, 0);
    // The shift state joins the modifier keys with the buttons held, so Ctrl and the left button
    // both appear.
    expect(events[1], TEventKind::MouseDown, 20, 30, ssCtrl | ssLeft);
    EXPECT_EQ(events[1].Button, mbLeft);
    expect(events[2], TEventKind::MouseDown, 20, 30, ssLeft);
    expect(events[3], TEventKind::MouseDown, 5, 6, ssRight);
    EXPECT_EQ(events[3].Button, mbRight);
    EXPECT_EQ(events[4].Button, mbMiddle);
    // 299.5 is cut to 299, the last column of the 300 wide window; rounding up would put the
    // pointer outside.
    expect(events[5], TEventKind::MouseMove, 299, 0, ssShift);
}

TEST_F(QtBackendTest, TheCursorIsBlankWhileTheCounterIsBelowZero) {
    auto blank = [] {
        // Qt gives null here while no override cursor is set, which counts as not blank.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::BlankCursor;
    };
    EXPECT_FALSE(blank());
    EXPECT_EQ(backend.ShowCursor(false), -1);
    EXPECT_TRUE(blank());
    EXPECT_EQ(backend.ShowCursor(false), -2);
    // One show after two hides only brings the counter from -2 to -1, so the cursor stays blank.
    EXPECT_EQ(backend.ShowCursor(true), -1);
    EXPECT_TRUE(blank());
    EXPECT_EQ(backend.ShowCursor(true), 0);
    EXPECT_FALSE(blank());
    EXPECT_EQ(backend.ShowCursor(true), 1);
    EXPECT_FALSE(blank());
    // Qt stacks override cursors. Null means the stack is empty, so the two hides left no blank
    // cursor behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtBackendTest, WaitUntilReturnsAtTheDeadline) {
    Drain();
    const TMilliseconds deadline = backend.Now() + 30;
    backend.WaitUntil(deadline);
    EXPECT_GE(backend.Now(), deadline);
    // A deadline that has passed, or an event that waits, returns at once.
    backend.WaitUntil(backend.Now() - 1);
    backend.Enqueue(TEvent{});
    // Without a deadline only the queued event can end this wait; if it were overlooked, the test
    // would hang here.
    backend.WaitUntil(kNoDeadline);
    EXPECT_TRUE(Next().has_value());
}

TEST_F(QtBackendTest, WaitUntilReturnsOnInput) {
    QWidget& widget = Window({0, 0, 100, 100});
    Drain();
    // Nothing else runs Qt's event loop now, so the timer can fire only if WaitUntil serves Qt
    // events while it waits.
    QTimer::singleShot(20, &widget, [&widget] {
        // postEvent takes ownership of the event, which therefore has to be on the heap.
        QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    // A deadline one minute away keeps a missed key from hanging the test; the time check below
    // then fails.
    const TMilliseconds farAway = backend.Now() + 60'000;
    backend.WaitUntil(farAway);
    EXPECT_LT(backend.Now(), farAway);
    const std::optional<TEvent> event = Next();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->Kind, TEventKind::KeyDown);
    EXPECT_EQ(event->Key, 0x1B);
}

TEST_F(QtBackendTest, FramesFollowTheScreensRefreshOfAtMostSixtyHertz) {
    const double interval = backend.RefreshInterval();
    EXPECT_GE(interval, 0.0);
    for (TMilliseconds t : {0LL, 1LL, 16LL, 17LL, 500LL, 999LL, 1000LL, 123456LL}) {
        const TMilliseconds frame = NextDisplayFrame(t, interval);
        EXPECT_GT(frame, t);
        // Sixty hertz is a frame every 16.67 ms, so in whole milliseconds the next one is at most
        // 17 away. A slower screen may take its own interval, rounded up: 33.3 ms allows 34.
        EXPECT_LE(frame, t + std::max<TMilliseconds>(17, static_cast<TMilliseconds>(std::ceil(interval))));
        // The frame after it is one period later, and never sooner than 1/60 s.
        const TMilliseconds next = NextDisplayFrame(frame, interval);
        // Frame times are whole milliseconds, so a period of 16.67 ms shows as a step of 16 or 17.
        EXPECT_GE(next - frame, 16);
    }
}

TEST_F(QtBackendTest, ATerminationSignalClosesTheMainFormFromTheLoop) {
    // The backend has to be in place before a form is created and shown on it.
    Platform.Backend = &backend;
    Application.Reset();
    TForm* form = nullptr;
    int closes = 0;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Clears the terminated state of the round before; with it still set, the loop below would
        // not turn at all.
        Application.Reset();
        Application.CreateForm(form);
        form->OnClose = [&](TCloseAction&) { ++closes; };
        form->Show();
        const int before = closes;
        // raise returns only after the handler has run, so the check on the next line sees what
        // the handler itself did.
        std::raise(signal);
        EXPECT_EQ(closes, before) << "closed inside the signal handler";
        // The loop serves the request within a few turns; no turn waits for ever.
        for (int turn = 0; turn < 100 && !Application.Terminated(); ++turn) {
            Application.ProcessMessages();
            // Each wait is bounded by 100 ms, so 100 turns take about ten seconds at worst if the
            // request never comes.
            if (!Application.Terminated()) backend.WaitUntil(backend.Now() + 100);
        }
        EXPECT_TRUE(Application.Terminated()) << "signal " << signal;
        EXPECT_EQ(closes, before + 1) << "signal " << signal;
    }
    Application.Reset();
    // The fixture destroys the backend after the test, so the global must not keep pointing to it.
    Platform.Backend = nullptr;
}

}  // namespace
}  // namespace vantorel::qt

namespace vantorel::qt {
namespace {

TEST(QtPlatform, XWheneverDisplayIsSetWaylandOnlyWithoutItAndAnExplicitChoiceFirst) {
    // The three inputs stand for environment variables: nullptr is one that is not set, "" one
    // that is set but empty, and both count as none. The first non-empty one decides, in the order
    // Qpa, Display, Wayland; with none the answer is empty.
    struct Case {
        const char* Name;
        const char* Qpa;
        const char* Display;
        const char* Wayland;
        const char* Want;
    };
    const Case cases[] = {
        {"X alone", nullptr, ":0", nullptr, "xcb"},
        {"a Wayland session with XWayland", nullptr, ":0", "wayland-0", "xcb"},
        {"Wayland alone", nullptr, nullptr, "wayland-0", "wayland"},
        {"an empty DISPLAY counts as none", nullptr, "", "wayland-1", "wayland"},
        {"the user's own choice", "offscreen", ":0", "wayland-0", "offscreen"},
        {"an empty choice counts as none", "", ":1", nullptr, "xcb"},
        {"no display at all", nullptr, nullptr, nullptr, ""},
        {"empty names only", "", "", "", ""},
    };
    // The values are passed as arguments, so the cases depend neither on the environment of the
    // test run nor on the platform that Session sets.
    for (const Case& c : cases) EXPECT_EQ(ChooseQtPlatform(c.Qpa, c.Display, c.Wayland), c.Want) << c.Name;
}

}  // namespace
}  // namespace vantorel::qt
