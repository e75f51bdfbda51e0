// Times a program's start up to the screen: runs the command given after
// the colour and the point, and reports the milliseconds from its exec until
// the screen's pixel at the point shows the colour (a covered screen); then
// ends the program. Used by start_time.sh: start_wait RRGGBB X Y command...
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

long ReadPixel(xcb_connection_t* c, xcb_window_t root, int x, int y) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, 1, ~0u),
        nullptr);
    if (!reply) return -1;
    long pixel = -1;
    if (xcb_get_image_data_length(reply) >= 4) {
        std::uint32_t value = 0;
        std::memcpy(&value, xcb_get_image_data(reply), 4);
        pixel = value & 0xFFFFFF;
    }
    std::free(reply);
    return pixel;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: start_wait RRGGBB X Y command [arguments]\n");
        return 2;
    }
    const long want = std::strtol(argv[1], nullptr, 16);
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "start_wait: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (ReadPixel(c, root, x, y) == want) {
        std::fprintf(stderr, "start_wait: the screen shows the colour already\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    const auto deadline = start + std::chrono::seconds(10);
    bool seen = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadPixel(c, root, x, y) == want) {
            seen = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(c);
    if (!seen) {
        std::fprintf(stderr, "start_wait: the colour never showed\n");
        return 1;
    }
    std::printf("%.1f\n", ms);
    return 0;
}
