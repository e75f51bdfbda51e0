// A stand-in for a host program in the end-to-end tests: makes a top-level X
// window of a given size and background, prints its id, and then follows
// commands read line by line from standard input, answering each with a line:
//   map | unmap | destroy        -> "ok"
//   paint                        -> paints the whole window in its background, as a host would,
//                                   and answers its bottom right pixel right after
//   count L T R B RRGGBB         -> how many pixels of the rectangle differ from the colour
//   pixel X Y                    -> the pixel as RRGGBB
//   dump FILE                    -> writes the window's pixels as a PPM picture, "ok"
//   quit                         -> ends
// Usage: x11_host_window WIDTH HEIGHT [RRGGBB [nested]] (the window starts
// unmapped). With "nested" the window is a mapped child of an unmapped
// top-level window of the same size, and map, unmap and destroy act on that
// parent, as a host's dialog that holds the preview window.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Connection {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
};

void Sync(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

// The window's pixels as 0xRRGGBB, or empty when it cannot be read (unmapped, gone).
std::vector<std::uint32_t> Grab(xcb_connection_t* c, xcb_window_t window, int width, int height) {
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(width),
                                          static_cast<std::uint16_t>(height), ~0u),
                            nullptr),
        &std::free);
    if (!image) return {};
    // Xvfb at depth 24: 32 bits a pixel, 0x00RRGGBB, least significant byte first.
    const auto* data = reinterpret_cast<const std::uint8_t*>(xcb_get_image_data(image.get()));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = data[4 * i] | (data[4 * i + 1] << 8) | (data[4 * i + 2] << 16);
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: x11_host_window WIDTH HEIGHT [RRGGBB [nested]]\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const std::uint32_t background =
        argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 16)) : 0x336699u;
    Connection connection;
    xcb_connection_t* c = connection.c;
    if (xcb_connection_has_error(c) || width <= 0 || height <= 0) {
        std::fprintf(stderr, "x11_host_window: no display or bad size\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const bool nested = argc > 4 && std::string(argv[4]) == "nested";
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {background, 1};  // background pixel, override-redirect
    xcb_window_t top = window;
    if (nested) {
        top = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, top, screen->root, 0, 0, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    }
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, top == window ? screen->root : top, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    if (nested) xcb_map_window(c, window);
    Sync(c);
    std::cout << window << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "map") {
            xcb_map_window(c, top);
        } else if (command == "unmap") {
            xcb_unmap_window(c, top);
        } else if (command == "destroy") {
            xcb_destroy_window(c, top);
        } else if (command == "paint") {
            // No exposure: the preview hears nothing of it. The server is
            // held meanwhile, so that the answer shows this paint alone.
            xcb_grab_server(c);
            xcb_clear_area(c, 0, window, 0, 0, 0, 0);
            const auto pixels = Grab(c, window, width, height);
            xcb_ungrab_server(c);
            Sync(c);
            char text[8];
            std::snprintf(text, sizeof text, "%06X", pixels.empty() ? 0u : pixels.back());
            std::cout << text << std::endl;
            continue;
        } else if (command == "count" || command == "pixel" || command == "dump") {
            const auto pixels = Grab(c, window, width, height);
            if (pixels.empty()) {
                std::cout << "unreadable" << std::endl;
                continue;
            }
            if (command == "count") {
                int left = 0, top = 0, right = 0, bottom = 0;
                std::string colour;
                in >> left >> top >> right >> bottom >> colour;
                const auto want = static_cast<std::uint32_t>(std::strtoul(colour.c_str(), nullptr, 16));
                long differing = 0;
                for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
                    for (int x = std::max(left, 0); x < std::min(right, width); ++x)
                        differing += pixels[static_cast<std::size_t>(y) * width + x] != want;
                std::cout << differing << std::endl;
            } else if (command == "pixel") {
                int x = 0, y = 0;
                in >> x >> y;
                char text[8];
                std::snprintf(text, sizeof text, "%06X", x >= 0 && y >= 0 && x < width && y < height
                                                             ? pixels[static_cast<std::size_t>(y) * width + x]
                                                             : 0u);
                std::cout << text << std::endl;
            } else {
                std::string file;
                in >> file;
                std::FILE* out = std::fopen(file.c_str(), "wb");
                if (!out) {
                    std::cout << "unwritable" << std::endl;
                    continue;
                }
                std::fprintf(out, "P6\n%d %d\n255\n", width, height);
                for (std::uint32_t p : pixels) {
                    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                                  static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
                    std::fwrite(rgb, 1, 3, out);
                }
                std::fclose(out);
                std::cout << "ok" << std::endl;
            }
            continue;
        } else if (command == "quit") {
            break;
        } else {
            std::cout << "unknown" << std::endl;
            continue;
        }
        Sync(c);
        std::cout << "ok" << std::endl;
    }
    return 0;
}
