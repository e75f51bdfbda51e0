// The preview on Windows: the thumbnail drawn into the host's preview window,
// a window of another process named by its handle, through a device context
// on its client area.
#pragma once

#include <cstdint>
#include <memory>

#include "startup/Preview.h"

namespace vantorel::win32 {

// The host's window through IsWindowVisible, GetWindowRect and GetDC. Instead
// of testing and redrawing without pause, it sleeps on the thread's message
// queue: it redraws every 80 ms (another process's window tells us nothing of
// its painting) and tests the visibility before every pass. It waits for the
// window to become visible for as long as the window exists.
class Win32PreviewHost final : public IPreviewHost {
public:
    // `window` is the handle as the host passed it, a signed 32-bit value.
    explicit Win32PreviewHost(std::int32_t window);
    ~Win32PreviewHost() override;
    Win32PreviewHost(const Win32PreviewHost&) = delete;
    Win32PreviewHost& operator=(const Win32PreviewHost&) = delete;

    bool WaitUntilVisible() override;
    TPreviewSize OuterSize() override;
    bool Visible() override;
    // SetDIBitsToDevice of the area onto the client area from its top left
    // corner; the device context is taken on the first call and given back
    // with the host.
    void Show(const TBitmap& thumbnail, std::int32_t width, std::int32_t height) override;
    void WaitForNextPass() override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vantorel::win32
