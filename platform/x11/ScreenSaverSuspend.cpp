// Suspension of the X server's screen saver through xcb-screensaver.
#include "platform/x11/ScreenSaverSuspend.h"

#include <xcb/screensaver.h>

#include <cstdlib>

namespace vantorel::x11 {

ScreenSaverSuspend::ScreenSaverSuspend(xcb_connection_t* connection) : connection_(connection) {}

ScreenSaverSuspend::~ScreenSaverSuspend() {
    // Only an active suspension is undone; without one, nothing is sent.
    if (suspended_) Set(false);
}

bool ScreenSaverSuspend::Supported() {
    if (supported_ >= 0) return supported_ == 1;
    // No is stored before the checks, so each early return below leaves a lasting no and later
    // calls don't ask the server again.
    supported_ = 0;
    if (!connection_ || xcb_connection_has_error(connection_)) return false;
    // A request of an extension the server lacks would break the connection: ask first.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_screensaver_id);
    if (!extension || !extension->present) return false;
    xcb_screensaver_query_version_reply_t* version = xcb_screensaver_query_version_reply(
        connection_, xcb_screensaver_query_version(connection_, 1, 1), nullptr);
    if (!version) return false;
    // Version 1.1 is the least that will do: 1.0 gives false, 1.1 and 2.0 give true.
    const bool suspendable = version->server_major_version > 1 ||
                             (version->server_major_version == 1 && version->server_minor_version >= 1);
    std::free(version);
    supported_ = suspendable ? 1 : 0;
    return suspendable;
}

void ScreenSaverSuspend::Set(bool suspended) {
    if (suspended == suspended_) return;
    // Recorded before the support check, so Suspended() tells what was asked for even when no
    // request goes out.
    suspended_ = suspended;
    if (!Supported()) return;
    xcb_screensaver_suspend(connection_, suspended ? 1 : 0);
    // Without the flush the request could sit in XCB's output buffer.
    xcb_flush(connection_);
}

}  // namespace vantorel::x11
