// vantorel02-server-saver [SECONDS]: with SECONDS, sets the X server's own
// screen-saver timeout; without, prints the server saver's state ("on",
// "off" or "disabled"). Lets the end-to-end tests see that a running saver
// keeps the server's saver from starting.
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, nullptr),
                                                                              xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (argc == 2) {
        const int seconds = std::atoi(argv[1]);
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_set_screen_saver_checked(c, static_cast<std::int16_t>(seconds), 0, XCB_BLANKING_PREFERRED,
                                            XCB_EXPOSURES_DEFAULT));
        if (error) {
            std::free(error);
            return 1;
        }
        return 0;
    }
    std::unique_ptr<xcb_screensaver_query_info_reply_t, void (*)(void*)> info(
        xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, screen->root), nullptr), std::free);
    if (!info) {
        std::fprintf(stderr, "%s: no screen-saver extension\n", argv[0]);
        return 1;
    }
    const char* state = info->state == XCB_SCREENSAVER_STATE_ON    ? "on"
                        : info->state == XCB_SCREENSAVER_STATE_OFF ? "off"
                                                                   : "disabled";
    std::printf("%s\n", state);
    return 0;
}
