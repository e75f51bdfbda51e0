// Plain value types shared by every module: rectangles and colours.
#pragma once

#include <cstdint>

namespace vantorel {

// Rectangle with Right and Bottom exclusive (width = Right - Left).
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    constexpr std::int32_t Width() const { return Right - Left; }
    constexpr std::int32_t Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// 0x00BBGGRR for a plain colour; 0x80000000 + index for a system colour.
using TColor = std::int32_t;

}  // namespace vantorel
