// The slideshow's pseudo-random generator: seeded once per saver window from
// the seed source (the wall clock unless a test or the headless render puts
// its own there), uniform draws over a range.
#pragma once

#include <cstdint>
#include <functional>

namespace vantorel {

// The generator's one word of state and where Randomize takes its seed.
struct TRandomState {
    std::uint64_t Word = 0x853c49e6748fea9bULL;
    // The seed for Randomize; empty: the wall clock's microseconds.
    std::function<std::uint64_t()> SeedSource;
};
extern TRandomState RandomState;

// Seeds the generator from the seed source.
void Randomize();
// Seeds the generator with a fixed value.
void RandSeed(std::uint64_t seed);
// A uniformly drawn integer in 0 .. range - 1 (0 when range is 1 or less).
std::int32_t Random(std::int32_t range);

}  // namespace vantorel
