// A backend that runs the canvas forms inside a window of another program
// (the XScreenSaver hack mode): every form is drawn into that window at its
// own position, the screen is that window, and nothing is grabbed, hidden,
// raised or announced. Input is never delivered. The run is over once the
// window has gone or the wake descriptor became readable.
#pragma once

#include <chrono>
#include <deque>
#include <map>

#include "platform/Backend.h"
#include "platform/x11/HostWindow.h"

namespace vantorel::x11 {

class X11HostBackend final : public IBackend {
public:
    // `host` must outlive the backend; `wakeFd` (or -1) is watched while waiting.
    X11HostBackend(HostWindow& host, int wakeFd);

    // The window has gone, the connection broke, or the wake descriptor fired.
    bool Ended() const { return ended_; }

    void CreateWindow(TWindowId window, const TWindowInfo& info) override;
    void DestroyWindow(TWindowId window) override;
    void SetWindowBounds(TWindowId window, const TRect& bounds) override;
    void SetWindowVisible(TWindowId window, bool visible) override;
    void Present(TWindowId window, const TWindowPixels& pixels, const TRect* rects, std::size_t count) override;

    bool PollEvent(TEvent& event) override;
    void WaitUntil(TMilliseconds deadline) override;
    TMilliseconds Now() override;
    double RefreshInterval() override { return 0; }  // the host's display does not say

    std::uintptr_t NativeHandle(TWindowId) override { return host_.Id(); }
    TScreenSize ScreenSize() override { return screen_; }
    int ShowCursor(bool show) override { return cursorCount_ += show ? 1 : -1; }
    void SetCapture(TWindowId) override {}
    void ReleaseCapture() override {}
    void SetTopmost(TWindowId) override {}
    void SetScreenSaverRunning(bool) override {}

private:
    struct TFormWindow {
        TRect Bounds;
        bool Visible = false;
    };
    void Absorb(const THostEvents& events);

    HostWindow& host_;
    int wakeFd_;
    bool ended_ = false;
    TScreenSize screen_;
    int cursorCount_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::map<TWindowId, TFormWindow> windows_;
    std::deque<TEvent> pending_;
};

}  // namespace vantorel::x11
