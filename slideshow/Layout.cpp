// Stage layout arithmetic in double precision with rnd.
#include "slideshow/Layout.h"

#include "slideshow/Rounding.h"

namespace vantorel {

namespace {

// a + b, at most kMaxPictureSide (a hand-edited size setting can be huge).
std::int32_t Side(std::int32_t a, std::int32_t b) {
    double side = static_cast<double>(a) + static_cast<double>(b);
    return side > kMaxPictureSide ? kMaxPictureSide : rnd(side);
}

}  // namespace

TStageLayout ComputeLayout(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t sizeSetup) {
    const double w = screenWidth, h = screenHeight;
    const double k = sizeSetup / 10.0;
    TStageLayout layout{};
    layout.SplashTop = rnd((h - kSplashHeight) / 2);
    layout.SplashLeft = rnd((w - kSplashWidth) / 2);
    layout.PictureWidth = Side(rnd((w - 400) * k), 400);
    layout.PictureHeight = Side(rnd((h - 300) * k), 300);
    layout.PictureTop = rnd((h - layout.PictureHeight) / 2);
    layout.PictureLeft = rnd((w - layout.PictureWidth) / 2);
    return layout;
}

}  // namespace vantorel
