// A window of another program seen through XCB: its visibility and size,
// its structure and expose events, and putting our pixels into it. Used by
// the preview (the host's preview window) and the XScreenSaver hack mode.
#pragma once

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Types.h"
#include "platform/x11/XcbPresenter.h"

namespace vantorel::x11 {

// The connection to the X server named by $DISPLAY.
class XcbConnection {
public:
    // Raises Exception when the display cannot be opened.
    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* Get() const { return connection_; }
    int Fd() const { return xcb_get_file_descriptor(connection_); }
    bool Broken() const { return xcb_connection_has_error(connection_) != 0; }
    // The root window of the default screen, and that screen's size.
    xcb_window_t RootWindow() const { return root_; }
    std::int32_t ScreenWidth() const { return screenWidth_; }
    std::int32_t ScreenHeight() const { return screenHeight_; }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::int32_t screenWidth_ = 0;
    std::int32_t screenHeight_ = 0;
};

enum class THostState : std::uint8_t { Viewable, Hidden, Gone };

struct THostGeometry {
    std::int32_t Width = 0;   // inside the border
    std::int32_t Height = 0;
    std::int32_t Border = 0;  // border width
};

// What came from the server during a wait, added up.
struct THostEvents {
    std::vector<TRect> Exposures;  // window coordinates
    bool Mapped = false;
    bool Unmapped = false;
    bool Destroyed = false;  // DestroyNotify, BadWindow / BadDrawable for it, or a lost connection
    bool Woken = false;      // the wake descriptor became readable
    bool Any() const { return !Exposures.empty() || Mapped || Unmapped || Destroyed || Woken; }
};

class HostWindow {
public:
    HostWindow(XcbConnection& connection, xcb_window_t window);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    xcb_window_t Id() const { return window_; }

    // Asks for the window's structure and expose events (other clients keep
    // theirs); false when the window does not exist.
    bool Watch();
    // One round trip: viewable (mapped, and every ancestor too), hidden, gone.
    THostState QueryState();
    std::optional<THostGeometry> QueryGeometry();

    // Puts width x height pixels (0x00RRGGBB, `stride` pixels a row) into the
    // window with their top left at (x, y), in requests that fit the server's
    // limit. Drawn through child windows too (a host whose window is covered
    // by a child). Raises Exception for a window in a colour format other
    // than true or direct colour of 15 to 32 bits. Nothing is drawn into a
    // window that has gone.
    void Put(const std::uint32_t* bits, std::ptrdiff_t stride, std::int32_t x, std::int32_t y, std::int32_t width,
             std::int32_t height);
    void Flush() { xcb_flush(connection_.Get()); }

    // Takes every event that waits, without waiting.
    void Drain(THostEvents& events);
    // Waits until an event comes, `wakeFd` (when not -1) becomes readable, or
    // `timeoutMs` (-1: no limit) has passed; then takes what waits. Returns
    // at once when events were waiting already.
    void Wait(int timeoutMs, THostEvents& events, int wakeFd = -1);

    // What puts pixels into the window (for pixels in shared memory too).
    XcbPresenter& Presenter() { return presenter_; }
    xcb_connection_t* Connection() const { return connection_.Get(); }

private:
    void Take(xcb_generic_event_t* event, THostEvents& events);

    XcbConnection& connection_;
    xcb_window_t window_;
    XcbPresenter presenter_;
};

}  // namespace vantorel::x11
