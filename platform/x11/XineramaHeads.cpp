// Xinerama's screen list through xcb-xinerama.
#include "platform/x11/XineramaHeads.h"

#include <xcb/xinerama.h>

#include <cstdlib>
#include <memory>

namespace vantorel::x11 {

namespace {

// Asks the X server for its Xinerama screens and returns them as rectangles. The extension must be
// present and active before the list is requested, and a failure at any step gives an empty list.
// FreeReply has both replies freed on whichever return is taken.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace

std::vector<TRect> XineramaHeads(xcb_connection_t* connection) {
    std::vector<TRect> heads;
    if (!connection) return heads;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xinerama_id);
    if (!extension || !extension->present) return heads;
    Reply<xcb_xinerama_is_active_reply_t> active(
        xcb_xinerama_is_active_reply(connection, xcb_xinerama_is_active(connection), nullptr));
    if (!active || !active->state) return heads;
    Reply<xcb_xinerama_query_screens_reply_t> screens(
        xcb_xinerama_query_screens_reply(connection, xcb_xinerama_query_screens(connection), nullptr));
    if (!screens) return heads;
    // This points into the reply that `screens` owns and is valid only as long as it.
    const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(screens.get());
    const int count = xcb_xinerama_query_screens_screen_info_length(screens.get());
    // Right and bottom lie just past the head: an origin of 1920 and a width of 1280 give a right
    // edge of 3200.
    for (int i = 0; i < count; ++i)
        heads.push_back({info[i].x_org, info[i].y_org, info[i].x_org + info[i].width, info[i].y_org + info[i].height});
    return heads;
}

}  // namespace vantorel::x11
