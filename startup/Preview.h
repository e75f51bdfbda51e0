// The preview thumbnail: its composition off screen and the drawing passes
// into the host's window, written against a small interface to that window.
#pragma once

#include <cstdint>

#include "platform/Graphics.h"
#include "platform/Icon.h"

namespace vantorel {

struct TPreviewSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// The host's preview window as the preview sees it.
class IPreviewHost {
public:
    virtual ~IPreviewHost() = default;
    // Waits until the window is visible (exists and is shown), for as long as
    // it exists; false when it is gone.
    virtual bool WaitUntilVisible() = 0;
    // The window's outer size; read once, after the wait.
    virtual TPreviewSize OuterSize() = 0;
    // Whether the window is still visible; once it has been seen hidden or
    // gone, it stays so.
    virtual bool Visible() = 0;
    // Puts the width x height area at the thumbnail's origin into the window
    // from its top left corner.
    virtual void Show(const TBitmap& thumbnail, std::int32_t width, std::int32_t height) = 0;
    // Returns when the window wants the thumbnail again: it was exposed, its
    // state changed, or the redraw period has passed.
    virtual void WaitForNextPass() = 0;
};

// Where the thumbnail puts its parts for a window h pixels high.
inline constexpr std::int32_t kPreviewTextLeft = 10;
inline constexpr std::int32_t kPreviewIconLeft = 10, kPreviewIconTop = 10;
inline constexpr std::int32_t kPreviewFontHeight = 20;
constexpr std::int32_t PreviewFirstLineTop(std::int32_t h) { return h - 59; }
constexpr std::int32_t PreviewSecondLineTop(std::int32_t h) { return h - 39; }

// The icon of the thumbnail (the built-in "MAINICON").
TIcon PreviewIcon();

// A new background of (w + 1) x (h + 1) pixels, its (0, 0, w, h) part white.
void MakePreviewBackground(TBitmap& background, std::int32_t w, std::int32_t h);

// One thumbnail in `buffer` ((w + 1) x (h + 1)): the background copied over,
// the two text lines, the icon with its mask, in that order.
void ComposePreviewThumbnail(TBitmap& buffer, const TBitmap& background, const TIcon& icon, std::int32_t w,
                             std::int32_t h);

// The preview: waits for the window, reads its size once, composes the
// thumbnail once and shows it on one pass after another while it is visible.
// Returns when the window is hidden or gone, or when it never became visible.
void RunPreview(IPreviewHost& host);

}  // namespace vantorel
