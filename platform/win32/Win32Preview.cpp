// The preview in the host's window on Windows: visibility, size, the device
// context on the client area and the waits between passes.
#include "platform/win32/Win32Preview.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/Platform.h"
// Last: <windows.h> defines macros (WM_USER, CreateWindow) that our headers must not see.
#include "platform/win32/WinApi.h"

namespace vantorel::win32 {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kStateRetest{100};  // visibility re-test while waiting (another process's window)
// Redraw while visible: the host's own painting over the thumbnail tells us
// nothing, so it is drawn again within this time.
constexpr milliseconds kRedrawPeriod{80};

// Sleeps until a message arrives for this thread or `timeout` has passed, then
// serves every waiting message; false once WM_QUIT was seen.
bool WaitAndServe(milliseconds timeout) {
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::max<long long>(timeout.count(), 0)),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    bool quit = false;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = true;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return !quit;
}

}  // namespace

struct Win32PreviewHost::Impl {
    // A handle is a 32-bit value, sign-extended on 64-bit Windows.
    HWND Window = nullptr;
    HDC Dc = nullptr;
    bool Over = false;

    ~Impl() {
        if (Dc) ReleaseDC(Window, Dc);
    }
};

Win32PreviewHost::Win32PreviewHost(std::int32_t window) : impl_(std::make_unique<Impl>()) {
    impl_->Window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(window));
}

Win32PreviewHost::~Win32PreviewHost() = default;

bool Win32PreviewHost::WaitUntilVisible() {
    // For as long as the window exists.
    for (;;) {
        if (!IsWindow(impl_->Window)) return false;
        if (IsWindowVisible(impl_->Window)) return true;
        if (!WaitAndServe(kStateRetest)) return false;
    }
}

TPreviewSize Win32PreviewHost::OuterSize() {
    RECT rect{};
    if (!GetWindowRect(impl_->Window, &rect)) return {};
    return {rect.right - rect.left, rect.bottom - rect.top};
}

bool Win32PreviewHost::Visible() {
    if (!impl_->Over && !IsWindowVisible(impl_->Window)) impl_->Over = true;
    return !impl_->Over;
}

void Win32PreviewHost::Show(const TBitmap& thumbnail, std::int32_t width, std::int32_t height) {
    if (!impl_->Dc) impl_->Dc = GetDC(impl_->Window);
    if (!impl_->Dc) return;  // the window went between the test and the pass
    const TGraphicPixels pixels = thumbnail.Pixels();
    width = std::min(width, pixels.Width);
    height = std::min(height, pixels.Height);
    if (width <= 0 || height <= 0 || !pixels.Pixels) return;
    // The thumbnail's rows as a top-down 32-bit DIB of exactly `height` rows,
    // so that row 0 is the window's top row whatever the DIB origin rules.
    BITMAPINFO info = win32::TopDownDib(static_cast<LONG>(pixels.Stride), height);
    SetDIBitsToDevice(impl_->Dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels.Pixels, &info, DIB_RGB_COLORS);
    GdiFlush();
}

void Win32PreviewHost::WaitForNextPass() {
    if (!WaitAndServe(kRedrawPeriod)) impl_->Over = true;
}

}  // namespace vantorel::win32
