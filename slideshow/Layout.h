// The stage layout for a screen size and the size setting: picture area,
// splash place and title place.
#pragma once

#include <cstdint>

namespace vantorel {

inline constexpr std::int32_t kSplashWidth = 517;
inline constexpr std::int32_t kSplashHeight = 387;

// The holding buffer's bound: a picture area of more pixels than four times
// the screen's or 256 MiB of pixels, whichever is more, is scaled down to it
// (only a hand-edited size setting reaches it).
inline constexpr double kMaxHoldingPixels = 256.0 * 1024 * 1024 / 4;
inline constexpr double kMaxHoldingScreens = 4;
double MaxPicturePixels(std::int32_t screenWidth, std::int32_t screenHeight);

struct TStageLayout {
    std::int32_t PictureLeft, PictureTop, PictureWidth, PictureHeight;
    std::int32_t SplashLeft, SplashTop;
};

// Picture area from a 400 x 300 floor towards the whole screen in tenths
// (sizeSetup 10 = the whole screen), centred; the splash centred unscaled.
// Exact up to MaxPicturePixels; a larger area keeps its proportions and its
// centre and shrinks to that many pixels.
TStageLayout ComputeLayout(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t sizeSetup);

}  // namespace vantorel
