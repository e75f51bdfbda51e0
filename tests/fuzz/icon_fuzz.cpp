// Fuzz target: the .ico reader on arbitrary bytes. It reads an image or
// raises EInvalidGraphic; an image it reads has a size of 1 to 256 pixels a
// side, a depth it knows, and pixels and a mask of that size.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/Exceptions.h"
#include "platform/Icon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel::TIcon icon;
    try {
        icon.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    } catch (const vantorel::EInvalidGraphic&) {
        if (icon.Width() != 0 || icon.Height() != 0) std::abort();  // a refused icon is empty
        return 0;
    }
    const auto w = icon.Width(), h = icon.Height();
    if (w < 1 || w > 256 || h < 1 || h > 256) std::abort();
    const int bits = icon.BitCount();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) std::abort();
    const auto pixels = icon.Pixels();
    if (!pixels.Pixels || !pixels.Mask || pixels.Width != w || pixels.Height != h) std::abort();
    std::uint32_t sum = 0;  // touch every pixel and mask byte, for the sanitizer
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            sum += pixels.Pixels[y * pixels.Stride + x] + pixels.Mask[y * pixels.MaskStride + x];
        }
    }
    return static_cast<int>(sum & 0);
}
