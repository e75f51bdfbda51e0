// Posts a window message from another process, as the Wine end-to-end tests
// need: post_message TARGET MESSAGE, where TARGET is a window handle in
// decimal or the name of a window class (its first top-level window) and
// MESSAGE a number. Exit code 0 when posted, 1 when there is no such window.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: post_message TARGET MESSAGE\n");
        return 2;
    }
    char* end = nullptr;
    const long long handle = std::strtoll(argv[1], &end, 10);
    HWND window = *end == '\0' && end != argv[1] ? reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle))
                                                 : FindWindowA(argv[1], nullptr);
    const UINT message = static_cast<UINT>(std::strtoul(argv[2], nullptr, 0));
    if (!window || !IsWindow(window)) {
        std::fprintf(stderr, "post_message: no window %s\n", argv[1]);
        return 1;
    }
    return PostMessageA(window, message, 0, 0) ? 0 : 1;
}
