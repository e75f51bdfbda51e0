// A Windows icon picture read from the bytes of an .ico file: the 32 x 32 image
// with the most colours (1, 4, 8, 24 and 32 bits per pixel) with its mask.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/Graphics.h"

namespace vantorel {

class TIcon final : public TGraphic {
public:
    TIcon() = default;
    // Same as LoadFromBytes.
    explicit TIcon(std::span<const std::uint8_t> data);

    // Decodes the chosen image (the bytes are not kept). Raises EInvalidGraphic
    // for bytes that are not a usable icon; the icon is then empty.
    void LoadFromBytes(std::span<const std::uint8_t> data);

    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }
    // Bits per pixel of the chosen image.
    int BitCount() const { return bitCount_; }
    // The image and its opacity: 255 where the AND mask (or, for 32 bits, the
    // alpha channel) shows the image, 0 where it leaves the destination.
    TGraphicPixels Pixels() const override;

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    int bitCount_ = 0;
    std::vector<TPixel> pixels_;
    std::vector<std::uint8_t> mask_;
};

}  // namespace vantorel
