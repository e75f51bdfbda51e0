// The gathering row writer: eight pixels a step in two SSE2 registers where
// the compiler targets SSE2 (every x86-64 build), one pixel a step elsewhere.
#include "platform/PixelRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantorel {

namespace {

// Rows written from one gather; more would spread the stores over too many
// pages at once, so taller runs gather again (the source row is in the cache).
constexpr std::int64_t kRowsPerGather = 4;

}  // namespace

void GatherRows(TPixel* to, std::ptrdiff_t stride, std::int64_t rows, const TPixel* from, const std::int32_t* map,
                std::size_t count) {
    for (; rows > 0; rows -= kRowsPerGather, to += kRowsPerGather * stride) {
        const std::int64_t k = rows < kRowsPerGather ? rows : kRowsPerGather;
        std::size_t i = 0;
#if defined(__SSE2__)
        for (; i + 8 <= count; i += 8) {
            const std::int32_t* m = map + i;
            const __m128i low = _mm_set_epi32(static_cast<int>(from[m[3]]), static_cast<int>(from[m[2]]),
                                              static_cast<int>(from[m[1]]), static_cast<int>(from[m[0]]));
            const __m128i high = _mm_set_epi32(static_cast<int>(from[m[7]]), static_cast<int>(from[m[6]]),
                                               static_cast<int>(from[m[5]]), static_cast<int>(from[m[4]]));
            TPixel* out = to + i;
            for (std::int64_t r = 0; r < k; ++r, out += stride) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), high);
            }
        }
#endif
        for (; i < count; ++i) {
            const TPixel pixel = from[map[i]];
            TPixel* out = to + i;
            for (std::int64_t r = 0; r < k; ++r, out += stride) *out = pixel;
        }
    }
}

}  // namespace vantorel
