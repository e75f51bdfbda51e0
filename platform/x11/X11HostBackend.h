// A backend that runs the canvas forms inside a window of another program
// (the XScreenSaver hack mode): every form is drawn into that window at its
// own position, the screen is that window, and nothing is grabbed, hidden,
// raised or announced. Input is never delivered. The run is over once the
// window has gone or the wake descriptor became readable.
//
// A window smaller than 640 x 480 (a settings program's thumbnail) would
// leave no room for the slideshow's layout: there the forms are laid out and
// drawn at the screen's size into an off-screen copy of the screen, which is
// shown reduced to the window by area averaging, at the screen's aspect,
// centred, with black bars where the aspects differ. A larger window is the
// screen itself, pixel for pixel.
//
// Pixels go from memory shared with the server where it offers it
// (platform/x11/XcbPresenter).
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Backend.h"
#include "platform/Downscale.h"
#include "platform/x11/HostWindow.h"

namespace vantorel::x11 {

class X11HostBackend final : public IBackend {
public:
    // `host` must outlive the backend; `wakeFd` (or -1) is watched while
    // waiting; `screen` is the size of the screen the host window is on.
    X11HostBackend(HostWindow& host, int wakeFd, TScreenSize screen);
    ~X11HostBackend() override;
    X11HostBackend(const X11HostBackend&) = delete;
    X11HostBackend& operator=(const X11HostBackend&) = delete;

    // The window sizes below which the screen's layout is shown reduced.
    static constexpr TScreenSize kSmallWindow{640, 480};
    // Whether the forms are drawn at the screen's size and shown reduced.
    bool Reduced() const { return reduced_.has_value(); }

    // The window has gone, the connection broke, or the wake descriptor fired.
    bool Ended() const { return ended_; }

    void CreateWindow(TWindowId window, const TWindowInfo& info) override;
    void DestroyWindow(TWindowId window) override;
    // Memory shared with the X server where it offers it: Present then puts
    // straight from the form's pixels.
    TWindowSurface CreateSurface(TWindowId window, std::int32_t width, std::int32_t height) override;
    void SetWindowBounds(TWindowId window, const TRect& bounds) override;
    void SetWindowVisible(TWindowId window, bool visible) override;
    void Present(TWindowId window, const TWindowPixels& pixels, const TRect* rects, std::size_t count) override;
    void BeforeDraw(TWindowId window, const std::uint32_t* bits) override;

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
        std::unique_ptr<XcbSharedMemory> Shared;
    };
    // The screen's layout shown in a small window.
    struct TReducedView {
        TReducedView(TScreenSize screen, std::int32_t width, std::int32_t height, std::int32_t left, std::int32_t top);
        TScreenSize Screen;
        TDownscaler Down;
        std::int32_t Left, Top;                 // where the reduced screen sits in the window
        std::vector<std::uint32_t> ScreenBits;  // the forms composed at the screen's size
        std::vector<std::uint32_t> Shown;       // the reduced screen
    };
    void Absorb(const THostEvents& events);
    void PresentReduced(const TFormWindow& form, const TWindowPixels& pixels, const TRect* rects, std::size_t count);
    void PaintBars();

    std::optional<TReducedView> reduced_;
    bool barsPainted_ = false;
    TScreenSize window_;  // the host window's size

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
