// The stage layout for a screen size and the size setting: picture area,
// splash place and title place.
#pragma once

#include <cstdint>

namespace vantorel {

inline constexpr std::int32_t kSplashWidth = 517;
inline constexpr std::int32_t kSplashHeight = 387;

// The largest picture-area side: a hand-edited size setting cannot make the
// holding buffer larger than this (8192 x 8192 pixels, 256 MiB).
inline constexpr std::int32_t kMaxPictureSide = 8192;

struct TStageLayout {
    std::int32_t PictureLeft, PictureTop, PictureWidth, PictureHeight;
    std::int32_t SplashLeft, SplashTop;
};

// Picture area from a 400 x 300 floor towards the whole screen in tenths
// (sizeSetup 10 = the whole screen), centred; the splash centred unscaled.
// Each side is at most kMaxPictureSide.
TStageLayout ComputeLayout(std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t sizeSetup);

}  // namespace vantorel
