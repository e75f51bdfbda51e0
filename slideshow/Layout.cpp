// Stage layout arithmetic in double precision with rnd.
#include "slideshow/Layout.h"

#include <algorithm>
#include <cmath>

#include "slideshow/Rounding.h"

namespace vantorel {

// The first factor is a double, so the product is not formed in 32 bits. On 1920 x 1080, four
// screens are 8,294,400 pixels, so the fixed 67,108,864 applies.
double MaxPicturePixels(std::int32_t screenWidth, std::int32_t screenHeight) {
    return std::max(kMaxHoldingScreens * screenWidth * screenHeight, kMaxHoldingPixels);
}

TStageLayout ComputeLayout(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t sizeSetup) {
    const double w = screenWidth, h = screenHeight;
    // At 1920 x 1080 and size 5, k is 0.5: width 1520 * 0.5 + 400 = 1160, height 780 * 0.5 + 300 =
    // 690, left 380, top 195.
    const double k = sizeSetup / 10.0;
    TStageLayout layout{};
    layout.SplashTop = rnd((h - kSplashHeight) / 2);
    layout.SplashLeft = rnd((w - kSplashWidth) / 2);
    // In double: a hand-edited setting can make the sides far larger than 32 bits hold.
    double width = RoundHalfEven((w - 400) * k) + 400, height = RoundHalfEven((h - 300) * k) + 300;
    const double most = MaxPicturePixels(screenWidth, screenHeight);
    if (width > 0 && height > 0 && width * height > most) {
        // Both sides take the factor, so the area changes by its square; hence the root.
        const double scale = std::sqrt(most / (width * height));
        width = std::max(1.0, std::floor(width * scale));
        height = std::max(1.0, std::floor(height * scale));
    }
    layout.PictureWidth = rnd(width);
    layout.PictureHeight = rnd(height);
    layout.PictureTop = rnd((h - layout.PictureHeight) / 2);
    layout.PictureLeft = rnd((w - layout.PictureWidth) / 2);
    return layout;
}

}  // namespace vantorel
