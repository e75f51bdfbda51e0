// The slideshow's pseudo-random generator: seeded from the time of day once
// per saver window, uniform draws over a range.
#pragma once

#include <cstdint>

namespace vantorel {

// Seeds the generator from the time of day.
void Randomize();
// Seeds the generator with a fixed value (tests, the headless render).
void RandSeed(std::uint64_t seed);
// A uniformly drawn integer in 0 .. range - 1 (0 when range is 1 or less).
std::int32_t Random(std::int32_t range);

}  // namespace vantorel
