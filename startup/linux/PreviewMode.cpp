// The preview mode on the Linux desktop: the thumbnail drawn into the host's
// preview window, an X window named by the handle argument. Instead of
// testing and redrawing without pause, the preview sleeps on the window's
// events: it redraws when the window is exposed and once a second, and tests
// the visibility before every pass. A window that does not become visible
// within ten seconds, or that does not exist, ends the preview.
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

constexpr milliseconds kVisibleWait{10000};  // how long a window may take to become visible
constexpr milliseconds kStateRetest{100};    // visibility re-test while waiting (ancestors send us nothing)
constexpr milliseconds kRedrawPeriod{1000};  // redraw while visible, exposed or not

int TimeoutMs(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

class X11PreviewHost final : public IPreviewHost {
public:
    explicit X11PreviewHost(x11::HostWindow& window) : window_(window) {}

    bool WaitUntilVisible() override {
        if (!window_.Watch()) return false;  // names no window
        const Clock::time_point end = Clock::now() + kVisibleWait;
        for (;;) {
            switch (window_.QueryState()) {
                case x11::THostState::Viewable: return true;
                case x11::THostState::Gone: return false;
                case x11::THostState::Hidden: break;
            }
            const int left = TimeoutMs(end);
            if (left == 0) return false;
            x11::THostEvents events;
            window_.Wait(std::min<int>(left, kStateRetest.count()), events);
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
