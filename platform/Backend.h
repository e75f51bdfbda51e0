// The backend of the message loop and the canvas forms: what differs between
// systems (real windows, real input, waiting, the clock, the cursor and the
// other window services). The neutral loop in Application.cpp and the forms in
// Forms.cpp do everything else; each backend implements this one interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Messages.h"
#include "platform/Types.h"

namespace vantorel {

// Monotonic time in milliseconds; the origin is the backend's own.
using TMilliseconds = std::int64_t;
inline constexpr TMilliseconds kNoDeadline = INT64_MAX;

// A read-only view of a form's window pixels (0x00RRGGBB, `Stride` pixels per row).
struct TWindowPixels {
    const std::uint32_t* Bits = nullptr;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Stride = 0;
};

enum class TBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog };
using enum TBorderStyle;

// Memory for a window's pixels that the system shows from directly.
struct TWindowSurface {
    std::uint32_t* Bits = nullptr;  // nullptr: the backend has none
    std::int32_t Stride = 0;        // pixels per row
    // A second memory like Bits (same size and stride), or nullptr: the form
    // then draws each frame into the one it did not present from last, so
    // that the system's copy of a frame runs beside the drawing of the next.
    std::uint32_t* Second = nullptr;
};

// What the backend needs to know to make a window for a form.
struct TWindowInfo {
    TRect Bounds;  // outer bounds on the screen; equal to the client area
    TBorderStyle BorderStyle = bsSizeable;
    // Showing the window gives it the keyboard focus; without, it is shown
    // behind the focus of the window that has it.
    bool TakesFocus = true;
};

// One monitor of the desktop, in the coordinates of window bounds (the
// primary monitor's top-left corner is 0, 0 on Windows, not always on X).
struct TMonitor {
    TRect BoundsRect;
    bool Primary = false;
    friend constexpr bool operator==(const TMonitor&, const TMonitor&) = default;
};

// One event from the outside: input, a message posted by another process, a
// part of a window that the system lost, the loss of the pointer capture, or
// a change of the monitors (one added, removed, moved or resized; for no
// window in particular).
enum class TEventKind : std::uint8_t { KeyDown, MouseDown, MouseMove, Message, Expose, CaptureLost, DisplayChange };

struct TEvent {
    TEventKind Kind = TEventKind::Message;
    TWindowId Window = 0;                      // the form the event is for
    std::uint16_t Key = 0;                     // KeyDown: virtual key code
    TShiftState Shift = 0;                     // KeyDown, MouseDown, MouseMove
    TMouseButton Button = TMouseButton::mbLeft;  // MouseDown
    std::int32_t X = 0, Y = 0;                 // mouse events: client coordinates
    std::uint32_t Msg = 0;                     // Message
    std::uintptr_t WParam = 0;                 // Message
    std::intptr_t LParam = 0;                  // Message
    TRect Area;                                // Expose: client coordinates
};

struct TScreenSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

class IBackend {
public:
    virtual ~IBackend() = default;

    // Windows are named by the id of their form; the backend never sees the form.
    // Raises Exception (with a message for the error box) when the system
    // cannot make the window; then no window exists for the id.
    virtual void CreateWindow(TWindowId window, const TWindowInfo& info) = 0;
    // Memory of `width` x `height` pixels for the window that the system
    // shows from without a copy of ours (a shared-memory image, a DIB
    // section): the form draws into it, and Present is then given pixels in
    // it. The content is undefined (the form repaints it whole), of Second
    // too. Both stay valid until the next call for the window, the window's
    // destruction or the backend's. Bits nullptr: the backend has none, the form keeps its
    // own pixels. Raises Exception when the memory cannot be made.
    virtual TWindowSurface CreateSurface(TWindowId window, std::int32_t width, std::int32_t height) {
        (void)window, (void)width, (void)height;
        return {};
    }
    virtual void DestroyWindow(TWindowId window) = 0;
    virtual void SetWindowBounds(TWindowId window, const TRect& bounds) = 0;
    virtual void SetWindowVisible(TWindowId window, bool visible) = 0;
    // Shows the given rectangles (client coordinates, inside the pixels) of the
    // window's pixels. The pixels stay valid and unchanged until the call
    // returns; pixels in the window's memory (CreateSurface) stay unchanged
    // until BeforeDraw for that memory returns, so that the system may go on
    // reading them after Present has returned.
    virtual void Present(TWindowId window, const TWindowPixels& pixels, const TRect* rects, std::size_t count) = 0;
    // The form is about to write into the window's memory at `bits` (Bits or
    // Second of CreateSurface). Returns once the system reads none of that
    // memory any more: nothing presented from it before (by Present, or by
    // the backend itself to restore a lost part of the window) can show a
    // pixel written after this call. Returns at once when nothing is being
    // read, and when the window has gone or the connection to the display is
    // lost. The default: Present reads everything before it returns.
    virtual void BeforeDraw(TWindowId window, const std::uint32_t* bits) { (void)window, (void)bits; }

    // Takes the next waiting event without waiting; false when none waits.
    virtual bool PollEvent(TEvent& event) = 0;
    // Sleeps until an event waits or `deadline` (on Now()'s clock) has come,
    // whichever is first; returns at once when either already holds.
    virtual void WaitUntil(TMilliseconds deadline) = 0;
    virtual TMilliseconds Now() = 0;
    // Milliseconds between two frames of the display the windows are shown
    // on; 0 when the display does not say. The loop's frame pacer
    // (platform/FramePacer) turns it into frame times on Now()'s clock.
    virtual double RefreshInterval() = 0;

    // The system's own name of the window (an X window id, an HWND); 0 when it has none.
    virtual std::uintptr_t NativeHandle(TWindowId window) { return window; }

    // The primary monitor's size.
    virtual TScreenSize ScreenSize() = 0;
    // Every monitor, exactly one of them primary, in the system's order; a
    // change of the list is told by one DisplayChange event (several changes
    // before it is taken may share it). The default: one primary monitor of
    // ScreenSize() at 0, 0, which never changes.
    virtual std::vector<TMonitor> Monitors() {
        const TScreenSize size = ScreenSize();
        return {TMonitor{{0, 0, size.Width, size.Height}, true}};
    }
    // The cursor display counter: show true adds one, false takes one away;
    // returns the new count. The cursor is visible while the count is 0 or more.
    virtual int ShowCursor(bool show) = 0;
    // Every pointer event goes to `window` until released, wherever the pointer is.
    virtual void SetCapture(TWindowId window) = 0;
    virtual void ReleaseCapture() = 0;
    // Keeps the window above all windows that are not topmost.
    virtual void SetTopmost(TWindowId window) = 0;
    // Tells the system that a screen saver is running (true) or no longer runs.
    virtual void SetScreenSaverRunning(bool running) = 0;
};

}  // namespace vantorel
