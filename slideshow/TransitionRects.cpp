// Frame rectangles by anchor, the same for all three families.
#include "slideshow/TransitionRects.h"

#include "slideshow/Rounding.h"

namespace vantorel {

TransitionFamily FamilyOf(std::int32_t style) {
    return static_cast<TransitionFamily>((style - kFirstStyle) / 8);
}

TFrameRects FrameRectsFor(std::int32_t style, std::int32_t n, float stepX, float stepY, std::int32_t W,
                          std::int32_t H) {
    // The product of an exact n and the single-precision step, not rounded again.
    const std::int32_t x = rnd(static_cast<double>(n) * static_cast<double>(stepX));
    const std::int32_t y = rnd(static_cast<double>(n) * static_cast<double>(stepY));
    switch ((style - kFirstStyle) % 8) {
        case 0: return {{0, 0, x, y}, {W - x, H - y, W, H}};          // upper left
        case 1: return {{0, H - y, x, H}, {W - x, 0, W, y}};          // lower left
        case 2: return {{W - x, H - y, W, H}, {0, 0, x, y}};          // lower right
        case 3: return {{W - x, 0, W, y}, {0, H - y, x, H}};          // upper right
        case 4: return {{0, 0, x, H}, {W - x, 0, W, H}};              // left
        case 5: return {{0, H - y, W, H}, {0, 0, W, y}};              // bottom
        case 6: return {{W - x, 0, W, H}, {0, 0, x, H}};              // right
        default: return {{0, 0, W, y}, {0, H - y, W, H}};             // top
    }
}

}  // namespace vantorel
