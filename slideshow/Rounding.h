// rnd: the slideshow's rounding to the nearest integer, an exact half going
// to the even neighbour; out-of-range results saturate to the 32-bit range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vantorel {

// The nearest whole number as a double, an exact half going to the even one.
inline double RoundHalfEven(double x) {
    double floor = std::floor(x);
    double rest = x - floor;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(floor, 2.0) != 0.0)) return floor + 1.0;
    return floor;
}

inline std::int32_t rnd(double x) {
    const double r = RoundHalfEven(x);
    if (!(r >= std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (r > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

}  // namespace vantorel
