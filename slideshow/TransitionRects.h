// The rectangles of one transition frame: where it is drawn and, for the
// Pull family, which part of the holding buffer it shows.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace vantorel {

inline constexpr std::int32_t kFirstStyle = 3;
inline constexpr std::int32_t kLastStyle = 26;

enum class TransitionFamily { Stretch, Wipe, Pull };

struct TFrameRects {
    TRect FrameRect;
    TRect SourceRect;  // equal in size to FrameRect, in the opposite corner or edge
};

// Family of a style 3..26.
TransitionFamily FamilyOf(std::int32_t style);

// Frame n of a style 3..26 over a picture area of width x height.
TFrameRects FrameRectsFor(std::int32_t style, std::int32_t n, float stepX, float stepY, std::int32_t width,
                          std::int32_t height);

}  // namespace vantorel
