// Suspension of the X server's own screen saver (MIT-SCREEN-SAVER 1.1) while
// our saver runs, over a given XCB connection. The server ends a suspension
// by itself when the connection closes.
#pragma once

#include <xcb/xcb.h>

namespace vantorel::x11 {

class ScreenSaverSuspend {
public:
    // Does not own the connection; it must outlive this object.
    explicit ScreenSaverSuspend(xcb_connection_t* connection);
    // Resumes the server's saver when it is suspended.
    ~ScreenSaverSuspend();
    ScreenSaverSuspend(const ScreenSaverSuspend&) = delete;
    ScreenSaverSuspend& operator=(const ScreenSaverSuspend&) = delete;

    // Suspends (true) or resumes (false). The server counts suspensions per
    // client, so only a change of state is sent: true twice then false resumes.
    // Without the extension (or version 1.1 of it) nothing is sent.
    void Set(bool suspended);
    bool Suspended() const { return suspended_; }
    // Whether the server offers the suspension at all.
    bool Supported();

private:
    xcb_connection_t* connection_;
    bool suspended_ = false;
    int supported_ = -1;  // unknown until first asked
};

}  // namespace vantorel::x11
