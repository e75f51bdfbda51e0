// The simulated backend: a virtual clock that moves only when the loop waits
// (and only as far as the test lets it), injected input, windows whose
// presented pixels can be read back, and records of every window service
// call. Deterministic: the same script gives the same run.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Colors.h"

namespace vantorel::sim {

// A simulated run that cannot go on: the loop would wait for ever, virtual
// time passed its limit, or the loop turns without time moving. Not a
// std::exception, so that no handler guard of the loop takes it: it ends the
// test's run.
struct SimStalled {
    std::string What;
};

struct SimWindow {
    TRect Bounds;
    TBorderStyle BorderStyle = bsSizeable;
    bool Visible = false;
    bool Topmost = false;
    std::int32_t Width = 0;       // size of the presented pixels
    std::int32_t Height = 0;
    std::vector<TPixel> Pixels;   // what has been presented
    std::vector<TPixel> Memory;   // the window's own memory (ProvideSurfaces)
    std::vector<TPixel> Second;   // its second memory (ProvideSecondSurfaces)
    // What was presented from window memory and may still be read, as it
    // was then: the memory's rectangles and their pixels, until BeforeDraw
    // (one per memory, kept for reuse: a frame allocates nothing).
    struct Reading {
        const TPixel* Bits = nullptr;
        std::int32_t Stride = 0;
        std::vector<TRect> Rects;
        std::vector<TPixel> Pixels;
    };
    std::vector<Reading> Readings;
};

struct PresentRecord {
    TWindowId Window = 0;
    TMilliseconds Time = 0;
    std::vector<TRect> Rects;
};

class SimBackend final : public IBackend {
public:
    // Display frames come every 1/60 s unless a test sets another refresh
    // interval (milliseconds; 0: the display does not say).
    static constexpr double kRefreshInterval = 1000.0 / 60;
    double Refresh = kRefreshInterval;

    // One primary monitor of `screen` at 0, 0.
    explicit SimBackend(TScreenSize screen = {1024, 768});
    ~SimBackend() override;  // leaves Platform.Backend empty when it was this one
    SimBackend(const SimBackend&) = delete;
    SimBackend& operator=(const SimBackend&) = delete;

    // ---- driving the run --------------------------------------------------
    // Runs the application's loop for `ms` of virtual time: timers fire at
    // their due times, drawing idle steps take one display frame each. Ends
    // with everything due at the end time served (the idle hook is not called
    // at the end time). Loops nested meanwhile (modal showings) run on until
    // they end, past the end time if need be.
    void RunFor(TMilliseconds ms);
    // Runs `action` from inside the loop once virtual time has reached `time`
    // (absolute), as an event of its own: also inside nested loops.
    void At(TMilliseconds time, std::function<void()> action);
    void After(TMilliseconds delay, std::function<void()> action) { At(now_ + delay, std::move(action)); }
    // A wait beyond this (absolute) virtual time stalls the run.
    TMilliseconds TimeLimit = 24LL * 3600 * 1000;

    // ---- injected input, served in order ----------------------------------
    void KeyDown(TWindowId window, std::uint16_t key, TShiftState shift = 0);
    // Pointer events go to the capturing window while there is one, with the
    // position moved into its coordinates (`window`'s position on the screen
    // and the capturing window's differ by their bounds).
    void MouseDown(TWindowId window, TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y);
    void MouseMove(TWindowId window, TShiftState shift, std::int32_t x, std::int32_t y);
    // A message posted by another process.
    void PostForeign(TWindowId window, std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // The system lost a part of the window (another window lay over it).
    void Expose(TWindowId window, const TRect& area);
    void LoseCapture();
    // Replaces the monitors (one of them primary) and tells the loop with a
    // DisplayChange event; the screen size becomes the primary monitor's.
    void SetMonitors(std::vector<TMonitor> monitors);

    // ---- read-back ----------------------------------------------------------
    const SimWindow* Window(TWindowId window) const;
    // A presented pixel; 0 outside the window or before any present.
    TPixel PixelAt(TWindowId window, std::int32_t x, std::int32_t y) const;
    std::vector<TPixel> WindowPixels(TWindowId window) const;

    // Windows offer memory of their own to their forms (CreateSurface), with
    // rows longer than the window is wide, as the real backends do; false:
    // the forms keep their own pixels.
    bool ProvideSurfaces = true;
    // ... and a second memory each, which the forms draw into by turns.
    bool ProvideSecondSurfaces = false;
    // Window memory found changed after a present from it before its
    // BeforeDraw: a frame the system could have shown half-drawn.
    std::size_t DrawsBeforeWait = 0;
    std::size_t DrawWaits = 0;  // BeforeDraw calls
    // When not empty, CreateWindow (CreateSurface) raises Exception with this message.
    std::string WindowFailure;
    std::string SurfaceFailure;

    bool RecordPresents = true;
    std::vector<PresentRecord> Presents;
    std::size_t PresentCount = 0;
    std::size_t Sleeps = 0;              // waits that moved virtual time
    int CursorCount = 0;                 // the cursor display counter
    std::vector<bool> CursorCalls;       // ShowCursor arguments in order
    TWindowId Capture = 0;               // window holding the pointer capture
    std::vector<TWindowId> TopmostCalls;
    std::vector<bool> Announcements;     // screen saver running true / false, in order
    std::size_t WindowsCreated = 0;
    std::size_t WindowsDestroyed = 0;

    // ---- IBackend -----------------------------------------------------------
    void CreateWindow(TWindowId window, const TWindowInfo& info) override;
    void DestroyWindow(TWindowId window) override;
    TWindowSurface CreateSurface(TWindowId window, std::int32_t width, std::int32_t height) override;
    void SetWindowBounds(TWindowId window, const TRect& bounds) override;
    void SetWindowVisible(TWindowId window, bool visible) override;
    void Present(TWindowId window, const TWindowPixels& pixels, const TRect* rects, std::size_t count) override;
    void BeforeDraw(TWindowId window, const std::uint32_t* bits) override;
    bool PollEvent(TEvent& event) override;
    void WaitUntil(TMilliseconds deadline) override;
    TMilliseconds Now() override { return now_; }
    double RefreshInterval() override { return Refresh; }
    TScreenSize ScreenSize() override;
    std::vector<TMonitor> Monitors() override { return monitors_; }
    int ShowCursor(bool show) override;
    void SetCapture(TWindowId window) override;
    void ReleaseCapture() override;
    void SetTopmost(TWindowId window) override;
    void SetScreenSaverRunning(bool running) override;

private:
    struct Action {
        TMilliseconds Time;
        std::uint64_t Order;
        std::function<void()> Run;
    };
    void Inject(const TEvent& event);
    // A pointer event for `window`, sent to the capturing window when there is one.
    void InjectPointer(TEvent event);
    void Advance(TMilliseconds to);
    [[noreturn]] void Stall(const std::string& what) const;

    std::vector<TMonitor> monitors_;
    TMilliseconds now_ = 0;
    std::deque<TEvent> events_;
    std::vector<Action> actions_;  // ordered by time, then order of scheduling
    std::uint64_t actionOrder_ = 0;
    std::map<TWindowId, SimWindow> windows_;
    std::uint64_t turnsWithoutTime_ = 0;
    bool capped_ = false;
    TMilliseconds capEnd_ = 0;
    int capDepth_ = 0;
};

}  // namespace vantorel::sim
