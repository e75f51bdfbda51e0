// vantorel02-rival-client: another X client against the running saver, for
// the end-to-end tests.
//   grab SECONDS      grabs keyboard and pointer, prints "grabbed", lets go after SECONDS
//   probe             prints "keyboard:held|free pointer:held|free": whether another
//                     client holds each grab (a free one is let go at once)
//   popup X Y W H     maps an override-redirect window in magenta, prints its id,
//                     keeps it until stdin ends
//   lower WINDOW      puts the window (decimal or 0x hex id) at the bottom of its stack
//   send-keys WINDOW TEXT [return]
//                     sends the window the key presses and releases of TEXT (ASCII
//                     that the keyboard map has), then of Return, with SendEvent
// Exit code 0 when done, 1 on a usage or X error.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

using Connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s grab SECONDS | probe | popup X Y W H | lower WINDOW | send-keys WINDOW TEXT [return]\n",
                 program);
    return 1;
}

bool Number(const char* text, long min, long max, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 0);
    return errno == 0 && end != text && *end == '\0' && value >= min && value <= max;
}

// The grab status of the keyboard and the pointer grabs asked for on the root.
std::uint8_t GrabKeyboard(xcb_connection_t* c, xcb_window_t root) {
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
    const std::uint8_t status = reply ? reply->status : 0xFF;
    std::free(reply);
    return status;
}

std::uint8_t GrabPointer(xcb_connection_t* c, xcb_window_t root) {
    xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, root, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE,
                         XCB_CURRENT_TIME),
        nullptr);
    const std::uint8_t status = reply ? reply->status : 0xFF;
    std::free(reply);
    return status;
}

// A key that gives a keysym, and the modifier state it needs (Shift or none).
struct Key {
    xcb_keycode_t Code = 0;
    std::uint16_t State = 0;
};

// Finds the keysym in the first two columns (plain, shifted) of the keyboard map.
Key FindKey(xcb_connection_t* c, xcb_keysym_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
    Key key;
    if (!map) return key;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    const int per = map->keysyms_per_keycode;
    for (int column = 0; column < std::min(per, 2) && !key.Code; ++column)
        for (int i = 0; i < count && !key.Code; ++i)
            if (syms[i * per + column] == keysym) {
                key.Code = static_cast<xcb_keycode_t>(setup->min_keycode + i);
                key.State = column == 1 ? XCB_MOD_MASK_SHIFT : 0;
            }
    std::free(map);
    return key;
}

bool SendKey(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_keysym_t keysym) {
    const Key key = FindKey(c, keysym);
    if (!key.Code) return false;
    for (const std::uint8_t type : {std::uint8_t{XCB_KEY_PRESS}, std::uint8_t{XCB_KEY_RELEASE}}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = key.Code;
        event.time = XCB_CURRENT_TIME;
        event.root = root;
        event.event = window;
        event.state = key.State;
        event.same_screen = 1;
        const std::uint32_t mask = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_send_event_checked(c, 0, window, mask, reinterpret_cast<const char*>(&event)));
        if (error) {
            std::free(error);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage(argv[0]);
    const std::string command = argv[1];
    Connection connection(xcb_connect(nullptr, nullptr), xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t root = screen->root;

    if (command == "grab" && argc == 3) {
        long seconds = 0;
        if (!Number(argv[2], 0, 3600, seconds)) return Usage(argv[0]);
        if (GrabKeyboard(c, root) != XCB_GRAB_STATUS_SUCCESS || GrabPointer(c, root) != XCB_GRAB_STATUS_SUCCESS) {
            std::fprintf(stderr, "%s: cannot grab keyboard and pointer\n", argv[0]);
            return 1;
        }
        std::printf("grabbed\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
        return 0;
    }
    if (command == "probe" && argc == 2) {
        const std::uint8_t keyboard = GrabKeyboard(c, root);
        const std::uint8_t pointer = GrabPointer(c, root);
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcb_flush(c);
        if (keyboard == 0xFF || pointer == 0xFF) return 1;
        std::printf("keyboard:%s pointer:%s\n", keyboard == XCB_GRAB_STATUS_ALREADY_GRABBED ? "held" : "free",
                    pointer == XCB_GRAB_STATUS_ALREADY_GRABBED ? "held" : "free");
        return 0;
    }
    if (command == "popup" && argc == 6) {
        long x = 0, y = 0, width = 0, height = 0;
        if (!Number(argv[2], -32768, 32767, x) || !Number(argv[3], -32768, 32767, y) ||
            !Number(argv[4], 1, 32767, width) || !Number(argv[5], 1, 32767, height))
            return Usage(argv[0]);
        const xcb_window_t window = xcb_generate_id(c);
        const std::uint32_t values[] = {0xFF00FFu, 1};  // magenta on a 24-bit true-colour screen; override-redirect
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, window);
        xcb_flush(c);
        std::printf("0x%x\n", window);
        std::fflush(stdout);
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
        }
        return 0;
    }
    if (command == "lower" && argc == 3) {
        long window = 0;
        if (!Number(argv[2], 1, 0xFFFFFFFFl, window)) return Usage(argv[0]);
        const std::uint32_t mode = XCB_STACK_MODE_BELOW;
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_configure_window_checked(c, static_cast<xcb_window_t>(window), XCB_CONFIG_WINDOW_STACK_MODE, &mode));
        if (error) {
            std::free(error);
            std::fprintf(stderr, "%s: cannot lower window %s\n", argv[0], argv[2]);
            return 1;
        }
        return 0;
    }
    if (command == "send-keys" && (argc == 4 || (argc == 5 && std::strcmp(argv[4], "return") == 0))) {
        long window = 0;
        if (!Number(argv[2], 1, 0xFFFFFFFFl, window)) return Usage(argv[0]);
        const auto target = static_cast<xcb_window_t>(window);
        for (const char* at = argv[3]; *at; ++at) {
            if (!SendKey(c, root, target, static_cast<unsigned char>(*at))) {
                std::fprintf(stderr, "%s: cannot send '%c' to window %s\n", argv[0], *at, argv[2]);
                return 1;
            }
        }
        constexpr xcb_keysym_t kReturn = 0xFF0D;
        if (argc == 5 && !SendKey(c, root, target, kReturn)) {
            std::fprintf(stderr, "%s: cannot send Return to window %s\n", argv[0], argv[2]);
            return 1;
        }
        return 0;
    }
    return Usage(argv[0]);
}
