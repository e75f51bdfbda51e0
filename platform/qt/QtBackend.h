// The desktop backend of the message loop and the canvas forms on Qt 6
// Widgets: one top-level widget per form that shows the form's presented
// pixels (a full-screen canvas window on X straight from the form's pixels,
// which are then memory shared with the X server; a dialog, or a window off
// X, through Qt's painting of a copy), real input turned into TEvents, waiting on Qt's event loop, the
// display's refresh interval, the cursor counter, X grabs for the capture, topmost
// placing, the X server's own screen saver suspended while ours runs, close
// attempts from other processes (X client messages) and an orderly close on
// SIGTERM, SIGINT and SIGHUP.
//
// How the two loops fit together. Only the neutral loop (platform/Application)
// turns Qt's loop: PollEvent runs one pass of Qt's event processing that never
// waits and then hands out the oldest event of this backend's queue; WaitUntil
// lets Qt sleep (QEventLoop::WaitForMoreEvents) with one single-shot precise
// QTimer armed at the deadline, until the queue holds an event or the deadline
// has come; it never spins. Qt's handlers (widget events, the X event filter,
// the signal pipe's notifier) never call neutral code: they only enqueue
// TEvents, or note a close request that PollEvent carries out.
//
// Qt widget views of dialog controls (platform/qt/QtDialogs) run through the
// same queue. Parent the view's widgets on Widget(form id) (the form's window
// widget, made by CreateWindow). In the view's Qt signal handler, deliver the
// notification with
//     TEvent event;
//     event.Kind = TEventKind::Message;
//     event.Window = formId;      // the form whose control it is
//     event.Msg = notification;   // a message number of the view's own
//     event.WParam = ...;         // e.g. which control; LParam: a value
//     backend.Enqueue(event);
// The neutral loop takes it at its next PollEvent and dispatches it like a
// posted message to the form's handler for that number
// (TForm::SetMessageHandler), where the neutral control updates its state and
// raises its events. Do not call neutral handlers from the signal handler
// itself: it runs inside PollEvent or WaitUntil, in the middle of a turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Backend.h"

class QWidget;

namespace vantorel::qt {

class QtSession;

class QtBackend final : public IBackend {
public:
    // Makes the session's application object (the session must be Available())
    // and installs the signal handlers; restores them when destroyed.
    explicit QtBackend(QtSession& session);
    ~QtBackend() override;  // leaves Platform.Backend empty when it was this one
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    // Adds an event at the end of the queue (from Qt code of this process).
    void Enqueue(const TEvent& event);
    // Asks for Close() of the form from the loop, at the next PollEvent
    // (0: the application's main form; without one the application ends).
    void RequestClose(TWindowId window);
    // The window widget of a form; nullptr when it has none.
    QWidget* Widget(TWindowId window) const;
    // An X client message of the named type sent to a form's window becomes a
    // TEvent Message `msg` for that form (WParam, LParam: its first two values).
    void MapClientMessage(std::string_view type, std::uint32_t msg);
    // Whether the X server's screen saver is suspended by this process now.
    bool ScreenSaverSuspended() const;
    // Whether canvas windows made from now on take memory shared with the X
    // server (on by default); off, their pixels go in plain requests, as on
    // a display without MIT-SHM.
    void UseSharedMemory(bool use);

    // ---- IBackend -----------------------------------------------------------
    // Window flags: bsNone gives a frameless, stays-on-top window that also
    // bypasses the window manager (so it covers the screen without one; on
    // Wayland it is shown full screen on the monitor of its bounds);
    // bsSingle and bsDialog a window of fixed size; bsSizeable a plain one.
    void CreateWindow(TWindowId window, const TWindowInfo& info) override;
    void DestroyWindow(TWindowId window) override;
    // On X, a bsNone window's pixels are memory shared with the X server
    // (MIT-SHM) where the server offers it; other windows have none.
    TWindowSurface CreateSurface(TWindowId window, std::int32_t width, std::int32_t height) override;
    void SetWindowBounds(TWindowId window, const TRect& bounds) override;
    void SetWindowVisible(TWindowId window, bool visible) override;
    void Present(TWindowId window, const TWindowPixels& pixels, const TRect* rects, std::size_t count) override;
    // Waits until the X server has copied what was put from that shared memory.
    void BeforeDraw(TWindowId window, const std::uint32_t* bits) override;
    bool PollEvent(TEvent& event) override;
    void WaitUntil(TMilliseconds deadline) override;
    TMilliseconds Now() override;
    // The primary screen's refresh interval (0 when it reports no rate).
    double RefreshInterval() override;
    // The X window id (or the platform's own window id).
    std::uintptr_t NativeHandle(TWindowId window) override;
    TScreenSize ScreenSize() override;
    // QGuiApplication's screens (RandR's monitors on X, outputs on Wayland),
    // and on X the Xinerama heads that RandR did not tell; screens added or
    // removed, a new primary one and a screen's new geometry give DisplayChange.
    std::vector<TMonitor> Monitors() override;
    int ShowCursor(bool show) override;
    // Grabs pointer and keyboard (not on Wayland, which has no global grabs); on X they are asked for again every 100 ms
    // for as long as the capture lasts, so that a grab the server refuses (the
    // window not viewable yet, another client's grab) or ends (the window
    // unmapped by another client) comes back. Released by ReleaseCapture and
    // when the window is destroyed.
    void SetCapture(TWindowId window) override;
    void ReleaseCapture() override;
    // On X the window then stays mapped and above every other client's window
    // while it is shown, with or without a window manager (QtStacking).
    void SetTopmost(TWindowId window) override;
    void SetScreenSaverRunning(bool running) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantorel::qt
