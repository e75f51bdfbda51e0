// The display's frame clock, the same for every backend: frames come at the
// display's refresh interval, but never more than 60 a second, counted from
// the origin of the backend's clock. The loop paces drawing steps with it.
#pragma once

#include "platform/Backend.h"

namespace vantorel {

// The highest frame rate drawing steps follow, whatever the display does.
inline constexpr double kMaxFrameRate = 60.0;

// The time of the first display frame after `time`, with frames every
// `refreshInterval` milliseconds (0 or less: the display did not say; 60 a
// second then). Frame k comes at floor(k * 1000 / rate) ms.
TMilliseconds NextDisplayFrame(TMilliseconds time, double refreshInterval);

}  // namespace vantorel
