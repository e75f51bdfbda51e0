// The Win32 backend of the message loop and the canvas forms: one window per
// form (WS_POPUP for bsNone; a fixed dialog frame without system menu for
// bsSingle and bsDialog, whose bounds are then the client area), the form's pixels in the window's DIB
// section, blitted in WM_PAINT, input turned into TEvents, waits on the
// thread's message queue, the performance-counter clock, the display's refresh
// interval, the cursor counter, capture, topmost placing and the system's
// screen-saver announcement. Messages from WM_USER up that other processes post
// to a form's window become Message events for that form.
//
// Only the neutral loop turns the system's loop: PollEvent dispatches the
// waiting system messages until one of them gave an event; WaitUntil sleeps in
// MsgWaitForMultipleObjectsEx until a message arrives or the deadline comes.
// The window procedure never calls neutral code; it only queues TEvents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Backend.h"

namespace vantorel::win32 {

class Win32Backend final : public IBackend {
public:
    Win32Backend();
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    void CreateWindow(TWindowId window, const TWindowInfo& info) override;
    void DestroyWindow(TWindowId window) override;
    void SetWindowBounds(TWindowId window, const TRect& bounds) override;
    void SetWindowVisible(TWindowId window, bool visible) override;
    // Copies the rectangles into the window's DIB section and invalidates them;
    // WM_PAINT blits them to the screen.
    // The window's DIB section: the form draws into it, WM_PAINT blits from it.
    TWindowSurface CreateSurface(TWindowId window, std::int32_t width, std::int32_t height) override;
    void Present(TWindowId window, const TWindowPixels& pixels, const TRect* rects, std::size_t count) override;
    bool PollEvent(TEvent& event) override;
    void WaitUntil(TMilliseconds deadline) override;
    TMilliseconds Now() override;
    // Frames of the display's refresh rate (at most 60 Hz; 60 Hz when the
    // display reports none), counted from this backend's time origin.
    double RefreshInterval() override;  // the primary display's (VREFRESH), 0 when unknown
    // The HWND.
    std::uintptr_t NativeHandle(TWindowId window) override;
    TScreenSize ScreenSize() override;
    // EnumDisplayMonitors, the primary one by MONITORINFOF_PRIMARY; where the
    // system has no such call, one monitor of the screen. WM_DISPLAYCHANGE
    // gives DisplayChange.
    std::vector<TMonitor> Monitors() override;
    int ShowCursor(bool show) override;
    void SetCapture(TWindowId window) override;
    void ReleaseCapture() override;
    void SetTopmost(TWindowId window) override;
    void SetScreenSaverRunning(bool running) override;

    // Whether WM_QUIT was seen (the system asked the program to end).
    bool QuitReceived() const;

    // Queues an event as if a window of this backend had given it. The dialog
    // controls (Win32Dialogs) post their notifications and the dialog keys of
    // their child windows this way, so that the neutral loop serves them.
    void Enqueue(const TEvent& event);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantorel::win32
