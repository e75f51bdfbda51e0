// A JPEG picture (baseline or progressive) over libjpeg-turbo: the header is
// read when the bytes are loaded, the image is decoded at the first draw (on
// from that header) and kept decoded.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Graphics.h"

namespace vantorel {

// The most pixels a picture may have (8192 x 8192): its decoded image takes
// 256 MiB. A header over it is refused before anything is allocated.
inline constexpr std::int64_t kMaxJpegPixels = std::int64_t{1} << 26;

class TJPEGImage final : public TGraphic {
public:
    TJPEGImage();
    // Same as LoadFromBytes.
    explicit TJPEGImage(std::span<const std::uint8_t> data);
    ~TJPEGImage() override;
    TJPEGImage(const TJPEGImage&) = delete;
    TJPEGImage& operator=(const TJPEGImage&) = delete;

    // Takes the coded bytes (not copied: they must outlive the picture, as the
    // built-in pictures do) and reads the header only. Raises EInvalidGraphic
    // when the header cannot be read or gives more than kMaxJpegPixels; the
    // picture is then empty.
    void LoadFromBytes(std::span<const std::uint8_t> data);

    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }
    bool Progressive() const { return progressive_; }
    bool Decoded() const { return decoded_; }

    // Decodes at the first call. A stream that fails raises EInvalidGraphic
    // ("JPEG error #N: text") at every call and the picture stays usable.
    TGraphicPixels Pixels() const override;

private:
    struct Decoder;
    std::span<const std::uint8_t> data_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool progressive_ = false;
    mutable bool decoded_ = false;
    mutable std::unique_ptr<TPixel[]> pixels_;
    mutable std::unique_ptr<Decoder> decoder_;  // the header read at the load, until the first decode
};

}  // namespace vantorel
