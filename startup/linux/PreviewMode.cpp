// The preview mode on the Linux desktop: the thumbnail drawn into the host's
// preview window, an X window named by the handle argument. Instead of
// testing and redrawing without pause, the preview sleeps on the window's
// events: it waits for the window to become visible for as long as the window
// exists, then redraws when the window is exposed and every 80 ms (the host
// may paint over the thumbnail), testing the visibility before every pass. A
// handle that names no window, or a window destroyed before it was shown,
// ends the preview.
#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/IntegerText.h"
#include "platform/Platform.h"
#include "platform/posix/FreeTypeFonts.h"
#include "platform/x11/HostWindow.h"
#include "startup/Preview.h"
#include "startup/Startup.h"
#include "startup/linux/Modes.h"

namespace vantorel {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Redraw while visible, exposed or not: the host's own painting over the
// thumbnail tells us nothing, so it is drawn again within this time.
constexpr milliseconds kRedrawPeriod{80};

int TimeoutMs(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

class X11PreviewHost final : public IPreviewHost {
public:
    explicit X11PreviewHost(x11::HostWindow& window) : window_(window) {}

    // Sleeps on the window's events between the tests, for as long as the
    // window exists. A window that becomes viewable, by its own mapping or
    // by an ancestor's, is exposed: that ends the sleep.
    bool WaitUntilVisible() override {
        if (!window_.Watch()) return false;  // names no window
        for (;;) {
            switch (window_.QueryState()) {
                case x11::THostState::Viewable: return true;
                case x11::THostState::Gone: return false;
                case x11::THostState::Hidden: break;
            }
            x11::THostEvents events;
            window_.Wait(-1, events);
            if (events.Destroyed) return false;
        }
    }

    // The outer size: the window with its border on each side.
    TPreviewSize OuterSize() override {
        const auto geometry = window_.QueryGeometry();
        if (!geometry) return {};
        return {geometry->Width + 2 * geometry->Border, geometry->Height + 2 * geometry->Border};
    }

    bool Visible() override {
        if (!over_ && window_.QueryState() != x11::THostState::Viewable) over_ = true;
        return !over_;
    }

    void Show(const TBitmap& thumbnail, std::int32_t width, std::int32_t height) override {
        const TGraphicPixels pixels = thumbnail.Pixels();
        window_.Put(pixels.Pixels, pixels.Stride, 0, 0, std::min(width, pixels.Width),
                    std::min(height, pixels.Height));
        window_.Flush();
    }

    void WaitForNextPass() override {
        const Clock::time_point end = Clock::now() + kRedrawPeriod;
        for (;;) {
            const int left = TimeoutMs(end);
            if (left == 0) return;
            x11::THostEvents events;
            window_.Wait(left, events);
            if (events.Destroyed) over_ = true;
            if (events.Destroyed || events.Unmapped || !events.Exposures.empty()) return;
        }
    }

private:
    x11::HostWindow& window_;
    bool over_ = false;
};

}  // namespace

void RunPreviewMode(TDesktop&) {
    const std::int32_t previewWindow = StrToInt(StartupState.HandleText);
    x11::XcbConnection connection;
    x11::HostWindow window(connection, static_cast<std::uint32_t>(previewWindow));

    std::unique_ptr<posix::FreeTypeFonts> fonts;
    if (!Platform.Fonts) {
        fonts = std::make_unique<posix::FreeTypeFonts>();
        Platform.Fonts = fonts.get();
    }
    struct FontsBack {
        bool Restore;
        ~FontsBack() {
            if (Restore) Platform.Fonts = nullptr;
        }
    } fontsBack{fonts != nullptr};

    X11PreviewHost host(window);
    RunPreview(host);
}

}  // namespace vantorel
