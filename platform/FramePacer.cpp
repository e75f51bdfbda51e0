// The display's frame clock.
#include "platform/FramePacer.h"

#include <cmath>

namespace vantorel {

TMilliseconds NextDisplayFrame(TMilliseconds time, double refreshInterval) {
    double rate = kMaxFrameRate;
    // A display at the cap, reported as 1000/60 ms, keeps the exact 60 (no rounding drift).
    if (refreshInterval > 0 && 1000.0 / refreshInterval < kMaxFrameRate * (1 - 1e-9)) rate = 1000.0 / refreshInterval;
    auto frameTime = [rate](std::int64_t k) { return static_cast<TMilliseconds>(std::floor(k * 1000.0 / rate)); };
    std::int64_t k = time < 0 ? 0 : static_cast<std::int64_t>(std::floor(static_cast<double>(time) * rate / 1000.0));
    while (k > 0 && frameTime(k) > time) --k;
    while (frameTime(k) <= time) ++k;
    return frameTime(k);
}

}  // namespace vantorel
