// Fuzz target: the JPEG wrapper on arbitrary bytes. Loading reads the header
// only and refuses a picture over the pixel bound before anything is
// allocated for it; decoding gives the header's size or raises
// EInvalidGraphic, never ends the process, and leaves the picture usable.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/Exceptions.h"
#include "platform/Jpeg.h"

// Larger pictures are only loaded, not decoded, to keep each run short.
constexpr std::int64_t kDecodedPixels = 1 << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel::TJPEGImage picture;
    try {
        picture.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    } catch (const vantorel::EInvalidGraphic&) {
        if (picture.Width() != 0 || picture.Height() != 0 || picture.Decoded()) std::abort();
        return 0;
    }
    const std::int64_t pixels = std::int64_t{picture.Width()} * picture.Height();
    if (picture.Width() <= 0 || picture.Height() <= 0 || pixels > vantorel::kMaxJpegPixels) std::abort();
    if (pixels > kDecodedPixels) return 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            const auto image = picture.Pixels();
            if (!image.Pixels || image.Width != picture.Width() || image.Height != picture.Height()) std::abort();
            const auto last = image.Pixels[(image.Height - 1) * image.Stride + image.Width - 1];
            if (last >> 24 != 0 || !picture.Decoded()) std::abort();
            return 0;
        } catch (const vantorel::EInvalidGraphic&) {
            if (picture.Decoded()) std::abort();  // a failed decode keeps nothing and may be tried again
        }
    }
    return 0;
}
