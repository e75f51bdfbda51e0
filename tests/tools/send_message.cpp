// vantorel02-send-message WINDOW TYPE: sends an X client message of the named
// type (an atom) to the window (decimal or 0x hex id), as another process
// would to a running saver. Exit code 0 when sent, 1 otherwise.
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/x11/XcbClientMessage.h"

int main(int argc, char** argv) {
    using namespace vantorel::x11;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WINDOW TYPE\n", argv[0]);
        return 1;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long window = std::strtoul(argv[1], &end, 0);
    if (errno != 0 || end == argv[1] || *end != '\0' || window == 0 || window > 0xFFFFFFFFul) {
        std::fprintf(stderr, "%s: '%s' is not a window id\n", argv[0], argv[1]);
        return 1;
    }
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, nullptr),
                                                                              xcb_disconnect);
    if (xcb_connection_has_error(connection.get())) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    TClientMessage message;
    message.Window = static_cast<xcb_window_t>(window);
    message.Type = InternAtom(connection.get(), argv[2]);
    if (message.Type == XCB_ATOM_NONE || !SendClientMessage(connection.get(), message)) {
        std::fprintf(stderr, "%s: cannot send %s to window %s\n", argv[0], argv[2], argv[1]);
        return 1;
    }
    return 0;
}
