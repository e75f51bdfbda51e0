// The simulated backend: virtual clock, injected input, read-back pixels.
#include "platform/sim/SimBackend.h"

#include <algorithm>
#include <cstdio>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Platform.h"

namespace vantorel::sim {

namespace {

// Turns of the loop at one virtual moment before the run counts as spinning.
constexpr std::uint64_t kMaxTurnsWithoutTime = 5'000'000;

}  // namespace

// One primary monitor at the origin, so ScreenSize() gives the size passed here until SetMonitors
// replaces the list.
SimBackend::SimBackend(TScreenSize screen) : monitors_{TMonitor{{0, 0, screen.Width, screen.Height}, true}} {}

// The application is told while the members still exist. The global pointer is cleared only if it
// still names this backend, so one installed since then stays.
SimBackend::~SimBackend() {
    Application.BackendClosing(*this);
    if (Platform.Backend == this) Platform.Backend = nullptr;
}

// Does not return: the reason and the virtual time go to stderr, then SimStalled unwinds the loop.
// Advance, PollEvent and WaitUntil rely on that and have no path of their own after it.
void SimBackend::Stall(const std::string& what) const {
    std::fprintf(stderr, "simulated run stalled at %lld ms: %s\n", static_cast<long long>(now_), what.c_str());
    throw SimStalled{what};
}

// ---- driving ---------------------------------------------------------------

void SimBackend::RunFor(TMilliseconds ms) {
    // The outer cap is saved because an action run by this loop may call RunFor again; Restore
    // puts it back on every way out, also when SimStalled passes through.
    const bool wasCapped = capped_;
    const TMilliseconds oldEnd = capEnd_;
    const int oldDepth = capDepth_;
    capped_ = true;
    capEnd_ = now_ + std::max<TMilliseconds>(0, ms);
    // WaitUntil applies the cap only up to this loop depth; a loop running deeper is not held at
    // the end time and may move the clock past it.
    capDepth_ = Application.LoopDepth();
    struct Restore {
        SimBackend& sim;
        bool capped;
        TMilliseconds end;
        int depth;
        ~Restore() { sim.capped_ = capped, sim.capEnd_ = end, sim.capDepth_ = depth; }
    } restore{*this, wasCapped, oldEnd, oldDepth};

    const TMilliseconds end = capEnd_;
    while (!Application.Terminated()) {
        // At the end time, messages are processed once more without waiting, so work due at that
        // very moment still gets its turn. RunFor(0), or a negative time, does only this.
        if (now_ >= end) {
            Application.ProcessMessages();
            break;
        }
        Application.HandleMessage();
    }
}

// A time already past is moved up to now. The rising Order breaks ties, so actions for the same
// moment run in the order they were added: a new one for 5 among 5, 5, 9 lands third. PollEvent
// relies on the earliest being in front.
void SimBackend::At(TMilliseconds time, std::function<void()> action) {
    Action entry{std::max(time, now_), ++actionOrder_, std::move(action)};
    auto it = std::upper_bound(actions_.begin(), actions_.end(), entry, [](const Action& a, const Action& b) {
        return a.Time < b.Time || (a.Time == b.Time && a.Order < b.Order);
    });
    actions_.insert(it, std::move(entry));
}

void SimBackend::Advance(TMilliseconds to) {
    // The clock never runs backwards. A target already reached also leaves the turn count alone,
    // so a loop that keeps waiting for a past deadline still ends in PollEvent's stall.
    if (to <= now_) return;
    if (to > TimeLimit) Stall("virtual time would pass its limit");
    now_ = to;
    ++Sleeps;
    turnsWithoutTime_ = 0;
}

// ---- input -----------------------------------------------------------------

void SimBackend::Inject(const TEvent& event) { events_.push_back(event); }

void SimBackend::KeyDown(TWindowId window, std::uint16_t key, TShiftState shift) {
    TEvent e;
    e.Kind = TEventKind::KeyDown;
    e.Window = window;
    e.Key = key;
    e.Shift = shift;
    // Keys are queued as they are; only pointer events follow Capture.
    Inject(e);
}

// While another window holds the capture, the event goes to that one, with its position converted
// through both windows' bounds: X 10 in a window at Left 100 becomes 10 + 100 - 300 = -190 for one
// at Left 300. If either window is unknown, the position stays but the target still changes.
void SimBackend::InjectPointer(TEvent event) {
    if (Capture && Capture != event.Window) {
        const SimWindow* from = Window(event.Window);
        const SimWindow* to = Window(Capture);
        if (from && to) {
            event.X += from->Bounds.Left - to->Bounds.Left;
            event.Y += from->Bounds.Top - to->Bounds.Top;
        }
        event.Window = Capture;
    }
    Inject(event);
}

void SimBackend::MouseDown(TWindowId window, TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y) {
    TEvent e;
    e.Kind = TEventKind::MouseDown;
    e.Window = window;
    e.Button = button;
    e.Shift = shift;
    e.X = x;
    e.Y = y;
    InjectPointer(e);
}

void SimBackend::MouseMove(TWindowId window, TShiftState shift, std::int32_t x, std::int32_t y) {
    TEvent e;
    e.Kind = TEventKind::MouseMove;
    e.Window = window;
    e.Shift = shift;
    e.X = x;
    e.Y = y;
    InjectPointer(e);
}

void SimBackend::PostForeign(TWindowId window, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    TEvent e;
    e.Kind = TEventKind::Message;
    e.Window = window;
    e.Msg = msg;
    e.WParam = wParam;
    e.LParam = lParam;
    Inject(e);
}

void SimBackend::Expose(TWindowId window, const TRect& area) {
    TEvent e;
    e.Kind = TEventKind::Expose;
    e.Window = window;
    e.Area = area;
    Inject(e);
}

void SimBackend::LoseCapture() {
    // Cleared at once, before the queued event is served; ReleaseCapture clears it too but queues
    // nothing.
    Capture = 0;
    TEvent e;
    e.Kind = TEventKind::CaptureLost;
    Inject(e);
}

void SimBackend::SetMonitors(std::vector<TMonitor> monitors) {
    // ScreenSize() answers from the new list straight away, while the loop learns of the change
    // only when it reaches the event.
    monitors_ = std::move(monitors);
    TEvent e;
    e.Kind = TEventKind::DisplayChange;
    Inject(e);
}

// ---- read-back ---------------------------------------------------------------

const SimWindow* SimBackend::Window(TWindowId window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

TPixel SimBackend::PixelAt(TWindowId window, std::int32_t x, std::int32_t y) const {
    const SimWindow* w = Window(window);
    // Checked against the size last presented, not Bounds. The 0 for a miss looks the same as a
    // black pixel.
    if (!w || x < 0 || y < 0 || x >= w->Width || y >= w->Height) return 0;
    return w->Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w->Width) + static_cast<std::size_t>(x)];
}

std::vector<TPixel> SimBackend::WindowPixels(TWindowId window) const {
    const SimWindow* w = Window(window);
    return w ? w->Pixels : std::vector<TPixel>{};
}

// ---- IBackend ------------------------------------------------------------------

void SimBackend::CreateWindow(TWindowId window, const TWindowInfo& info) {
    // Thrown before the map is touched, so a failed creation leaves no window and is not counted.
    if (!WindowFailure.empty()) throw Exception(WindowFailure);
    SimWindow& w = windows_[window];
    // An id used again starts afresh, without the old pixels, memory or flags.
    w = SimWindow{};
    w.Bounds = info.Bounds;
    w.BorderStyle = info.BorderStyle;
    ++WindowsCreated;
}

TWindowSurface SimBackend::CreateSurface(TWindowId window, std::int32_t width, std::int32_t height) {
    if (!SurfaceFailure.empty()) throw Exception(SurfaceFailure);
    auto it = windows_.find(window);
    if (!ProvideSurfaces || it == windows_.end()) return {};
    // Rows are wider than the window, so drawing that takes the width for the stride shows up as
    // skewed: at width 100 the stride is 103 and row 2 starts at 206, not 200.
    const std::int32_t stride = width + 3;
    // Filled with a pattern: the form must not count on any content.
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    it->second.Memory.assign(size, 0x00A5A5A5);
    // The snapshots belong to the old contents and may point at freed memory after the assign.
    it->second.Readings.clear();
    if (!ProvideSecondSurfaces) {
        it->second.Second.clear();
        return {it->second.Memory.data(), stride};
    }
    // A different fill from the first buffer's, so that the two can be told apart.
    it->second.Second.assign(size, 0x005A5A5A);
    return {it->second.Memory.data(), stride, it->second.Second.data()};
}

void SimBackend::DestroyWindow(TWindowId window) {
    // Only a window that existed counts. Events already queued for it stay in the queue.
    if (windows_.erase(window)) ++WindowsDestroyed;
    if (Capture == window) Capture = 0;
}

void SimBackend::SetWindowBounds(TWindowId window, const TRect& bounds) {
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.Bounds = bounds;
}

void SimBackend::SetWindowVisible(TWindowId window, bool visible) {
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.Visible = visible;
}

void SimBackend::Present(TWindowId window, const TWindowPixels& pixels, const TRect* rects, std::size_t count) {
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    SimWindow& w = it->second;
    // A new size drops the whole picture to 0; what the rectangles do not cover stays 0 until a
    // later call presents it.
    if (w.Width != pixels.Width || w.Height != pixels.Height) {
        w.Width = std::max(0, pixels.Width);
        w.Height = std::max(0, pixels.Height);
        w.Pixels.assign(static_cast<std::size_t>(w.Width) * static_cast<std::size_t>(w.Height), 0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const TRect r{std::max(0, rects[i].Left), std::max(0, rects[i].Top), std::min(w.Width, rects[i].Right),
                      std::min(w.Height, rects[i].Bottom)};
        for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
            const std::uint32_t* from = pixels.Bits + static_cast<std::ptrdiff_t>(y) * pixels.Stride;
            std::copy(from + r.Left, from + r.Right,
                      w.Pixels.begin() + static_cast<std::ptrdiff_t>(y) * w.Width + r.Left);
        }
    }
    const TPixel* bits = pixels.Bits;
    // Only the buffers handed out by CreateSurface are tracked; pixels presented from elsewhere
    // are copied above and need no snapshot.
    const bool windowMemory = (!w.Memory.empty() && bits == w.Memory.data()) || (!w.Second.empty() && bits == w.Second.data());
    if (windowMemory) {
        // One snapshot per buffer, growing with each Present until BeforeDraw clears it. Pixels
        // are appended rectangle by rectangle and row by row, the order in which BeforeDraw reads
        // them back.
        auto found = std::find_if(w.Readings.begin(), w.Readings.end(),
                                  [bits](const SimWindow::Reading& r) { return r.Bits == bits; });
        if (found == w.Readings.end()) found = w.Readings.insert(w.Readings.end(), SimWindow::Reading{bits, 0, {}, {}});
        SimWindow::Reading& reading = *found;
        reading.Stride = pixels.Stride;
        for (std::size_t i = 0; i < count; ++i) {
            const TRect r{std::max(0, rects[i].Left), std::max(0, rects[i].Top), std::min(w.Width, rects[i].Right),
                          std::min(w.Height, rects[i].Bottom)};
            if (r.IsEmpty()) continue;
            reading.Rects.push_back(r);
            for (std::int32_t y = r.Top; y < r.Bottom; ++y)
                reading.Pixels.insert(reading.Pixels.end(), bits + static_cast<std::ptrdiff_t>(y) * pixels.Stride + r.Left,
                                      bits + static_cast<std::ptrdiff_t>(y) * pixels.Stride + r.Right);
        }
    }
    ++PresentCount;
    if (RecordPresents) Presents.push_back({window, now_, std::vector<TRect>(rects, rects + count)});
}

// Compares the buffer with what Present saw in it. A difference means it was drawn on before this
// call, which DrawsBeforeWait counts once per buffer; writing the same values again goes
// unnoticed. The snapshot is then emptied, since drawing is allowed from here until the next
// Present.
void SimBackend::BeforeDraw(TWindowId window, const std::uint32_t* bits) {
    ++DrawWaits;
    auto it = windows_.find(window);
    if (it == windows_.end()) return;
    for (SimWindow::Reading& reading : it->second.Readings) {
        if (reading.Bits != bits) continue;
        // Runs through the saved pixels in step with the loops. It stops at the first difference,
        // which does no harm as the result is settled by then.
        std::size_t k = 0;
        bool same = true;
        for (const TRect& r : reading.Rects)
            for (std::int32_t y = r.Top; y < r.Bottom; ++y)
                for (std::int32_t x = r.Left; x < r.Right; ++x)
                    same = same && bits[static_cast<std::ptrdiff_t>(y) * reading.Stride + x] == reading.Pixels[k++];
        if (!same) ++DrawsBeforeWait;
        reading.Rects.clear();
        reading.Pixels.clear();
    }
}

TScreenSize SimBackend::ScreenSize() {
    for (const TMonitor& monitor : monitors_)
        if (monitor.Primary) return {monitor.BoundsRect.Width(), monitor.BoundsRect.Height()};
    return {};
}

bool SimBackend::PollEvent(TEvent& event) {
    // Every poll counts, also one that finds work, and only Advance resets the count; so events
    // that keep queuing new ones at one moment end in a stall instead of a hang.
    if (++turnsWithoutTime_ > kMaxTurnsWithoutTime) Stall("the loop turns without virtual time moving");
    if (!actions_.empty() && actions_.front().Time <= now_) {
        // Run as an event for no window: the loop counts it as served.
        std::function<void()> run = std::move(actions_.front().Run);
        // Taken out of the list before it runs: the action may call At, which changes the list, or
        // turn the loop again, which would otherwise run it a second time.
        actions_.erase(actions_.begin());
        run();
        event = TEvent{};
        return true;
    }
    // Reached only when no action is due, so due actions go ahead of queued input.
    if (events_.empty()) return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

void SimBackend::WaitUntil(TMilliseconds deadline) {
    // Queued input is served before time moves.
    if (!events_.empty()) return;
    // The clock jumps to the nearest of deadline, next action and cap: with 500, 300 and 200 it
    // goes to 200, and RunFor then ends there. If none of them sets a limit, nothing could ever
    // wake the loop, so the run stalls.
    TMilliseconds target = deadline;
    if (!actions_.empty()) target = std::min(target, actions_.front().Time);
    if (capped_ && Application.LoopDepth() <= capDepth_) target = std::min(target, capEnd_);
    if (target == kNoDeadline) Stall("the loop waits for ever: no timer, input or action can wake it");
    Advance(target);
}

int SimBackend::ShowCursor(bool show) {
    CursorCalls.push_back(show);
    // Calls add up, so two hides need two shows to get back to the former count.
    CursorCount += show ? 1 : -1;
    return CursorCount;
}

void SimBackend::SetCapture(TWindowId window) { Capture = window; }

void SimBackend::ReleaseCapture() { Capture = 0; }

void SimBackend::SetTopmost(TWindowId window) {
    // Recorded even for an unknown window, so the list holds the calls made, not the windows
    // changed.
    TopmostCalls.push_back(window);
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second.Topmost = true;
}

void SimBackend::SetScreenSaverRunning(bool running) { Announcements.push_back(running); }

}  // namespace vantorel::sim
