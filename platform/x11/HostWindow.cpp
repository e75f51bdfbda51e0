// A foreign X window through XCB: queries, events and pixel upload.
#include "platform/x11/HostWindow.h"

#include <poll.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Exceptions.h"
#include "platform/x11/XcbReply.h"

namespace vantorel::x11 {

namespace {

// Error codes of the core X protocol, with which requests naming a destroyed window fail.
constexpr std::uint8_t kBadWindow = 3, kBadDrawable = 9;

}  // namespace

XcbConnection::XcbConnection() {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    // xcb_connect does not return null on failure but a connection in an error state, which still
    // has to be released. The destructor does not run after a throw from here.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        throw Exception("Cannot open the X display");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The display name chooses the screen: ":0.1" steps once. If the list is too short, the root
    // and size keep their initial values.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (screens.rem) {
        root_ = screens.data->root;
        screenWidth_ = screens.data->width_in_pixels;
        screenHeight_ = screens.data->height_in_pixels;
    }
}

XcbConnection::~XcbConnection() {
    if (connection_) xcb_disconnect(connection_);
}

// The presenter keeps working on the raw connection, so the XcbConnection must outlive this
// object.
HostWindow::HostWindow(XcbConnection& connection, xcb_window_t window)
    : connection_(connection), window_(window), presenter_(connection.Get(), window) {}

HostWindow::~HostWindow() = default;

bool HostWindow::Watch() {
    // Structure events report mapping, unmapping and destruction. Event masks are kept per client,
    // so the selection made by the window's owner is not disturbed.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
    xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(connection_.Get(), window_, XCB_CW_EVENT_MASK, &mask);
    // Waits for the server's verdict. A lost connection also yields no error object, hence the
    // extra test for Broken().
    Reply<xcb_generic_error_t> error = Own(xcb_request_check(connection_.Get(), cookie));
    return !error && !connection_.Broken();
}

THostState HostWindow::QueryState() {
    auto reply = Own(xcb_get_window_attributes_reply(
        connection_.Get(), xcb_get_window_attributes(connection_.Get(), window_), nullptr));
    if (!reply) return THostState::Gone;
    // Viewable means that all ancestors are mapped too; a mapped window inside an unmapped parent
    // counts as Hidden.
    return reply->map_state == XCB_MAP_STATE_VIEWABLE ? THostState::Viewable : THostState::Hidden;
}

std::optional<THostGeometry> HostWindow::QueryGeometry() {
    auto reply = Own(xcb_get_geometry_reply(connection_.Get(), xcb_get_geometry(connection_.Get(), window_), nullptr));
    if (!reply) return std::nullopt;
    // Width and height exclude the border: a width of 200 with a border of 2 covers 204 pixels.
    return THostGeometry{reply->width, reply->height, reply->border_width};
}

void HostWindow::Put(const std::uint32_t* bits, std::ptrdiff_t stride, std::int32_t x, std::int32_t y,
                     std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0 || connection_.Broken()) return;
    presenter_.Put({bits, stride, width, height}, nullptr, {0, 0, width, height}, x, y);
}

// Only adds to `events` and leaves freeing the event to Drain.
void HostWindow::Take(xcb_generic_event_t* event, THostEvents& events) {
    // The top bit marks events sent by another client through SendEvent; masking it treats 0x8C
    // like 0x0C, an Expose.
    switch (event->response_type & 0x7F) {
        // Errors of unchecked requests arrive in the event queue as type 0. One that names this
        // window shows that it is gone.
        case 0: {
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            if ((error->error_code == kBadWindow || error->error_code == kBadDrawable) &&
                error->resource_id == window_)
                events.Destroyed = true;
            break;
        }
        case XCB_EXPOSE: {
            const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
            if (expose->window == window_)
                events.Exposures.push_back(TRect{expose->x, expose->y, expose->x + expose->width,
                                                 expose->y + expose->height});
            break;
        }
        case XCB_MAP_NOTIFY:
            if (reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window_) events.Mapped = true;
            break;
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == window_) events.Unmapped = true;
            break;
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_) events.Destroyed = true;
            break;
        default: break;  // a new size is not followed; other events do not concern us
    }
}

void HostWindow::Drain(THostEvents& events) {
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_.Get())) {
        auto event = Own(raw);
        Take(event.get(), events);
    }
    // A null event means either an empty queue or a broken connection; the latter is reported as
    // the window's end.
    if (connection_.Broken()) events.Destroyed = true;
}

void HostWindow::Wait(int timeoutMs, THostEvents& events, int wakeFd) {
    Flush();
    // Events that XCB already read from the socket, for example while waiting for a reply, no
    // longer make it readable, so poll would sleep despite them. Flushing first sends the requests
    // still buffered.
    Drain(events);
    if (events.Any()) return;
    pollfd fds[2] = {{connection_.Fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // A negative timeout waits without limit. A signal can end the wait early, so Wait may return
    // with no event at all.
    const int ready = poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
    // The wake descriptor is not read here: until the caller empties it, the next poll returns at
    // once.
    if (ready > 0 && wakeFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) events.Woken = true;
    Drain(events);
}

}  // namespace vantorel::x11
