// A stand-in for the screen-saver host in the Wine end-to-end tests: a visible
// top-level window of a given size and background colour at a given place,
// whose handle it prints in decimal. Messages posted to it (see post_message):
// WM_USER + 10 hides the window, WM_USER + 11 destroys it and ends the program.
// Usage: host_window WIDTH HEIGHT LEFT TOP [RRGGBB]
#include <cstdio>
#include <cstdlib>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

constexpr UINT kHide = WM_USER + 10;
constexpr UINT kDestroy = WM_USER + 11;

LRESULT CALLBACK HostProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case kHide: ShowWindow(window, SW_HIDE); return 0;
        case kDestroy: DestroyWindow(window); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcA(window, msg, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: host_window WIDTH HEIGHT LEFT TOP [RRGGBB]\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const int left = std::atoi(argv[3]), top = std::atoi(argv[4]);
    const unsigned long rgb = argc > 5 ? std::strtoul(argv[5], nullptr, 16) : 0x336699ul;
    HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = brush;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = "VantorelTestHost";
    if (!RegisterClassA(&windowClass)) return 1;
    // A popup without border: its outer rectangle is its client area.
    HWND window = CreateWindowExA(0, "VantorelTestHost", "Preview host", WS_POPUP | WS_VISIBLE, left, top, width,
                                  height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    UpdateWindow(window);
    std::printf("%ld\n", static_cast<long>(reinterpret_cast<LONG_PTR>(window)));
    std::fflush(stdout);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DeleteObject(brush);
    return 0;
}
