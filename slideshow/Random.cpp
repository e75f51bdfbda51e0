// A 64-bit permuted congruential generator; no state beyond one word.
#include "slideshow/Random.h"

#include <chrono>

namespace vantorel {

// Produces uniform random integers from one global word of state, which Randomize or RandSeed sets
// and Next advances on each 32-bit draw.
TRandomState RandomState;

namespace {

std::uint32_t Next() {
    std::uint64_t old = RandomState.Word;
    RandomState.Word = old * 6364136223846793005ULL + 1442695040888963407ULL;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns the left shift into 0 when the rotation is 0; a shift by 32 would be
    // undefined.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

}  // namespace

void RandSeed(std::uint64_t seed) {
    RandomState.Word = seed * 0x9E3779B97F4A7C15ULL + 1;
    Next();
}

void Randomize() {
    if (RandomState.SeedSource) {
        RandSeed(RandomState.SeedSource());
        return;
    }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    RandSeed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

std::int32_t Random(std::int32_t range) {
    if (range <= 1) return 0;
    // Rejection keeps every value equally likely.
    const std::uint32_t n = static_cast<std::uint32_t>(range);
    // The largest multiple of n that fits 32 bits: for n = 10 it is 4294967290, so draws from
    // there to 4294967295 are thrown away and each remainder keeps the same share.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % n;
    std::uint32_t r;
    do r = Next();
    while (r >= limit);
    return static_cast<std::int32_t>(r % n);
}

}  // namespace vantorel
