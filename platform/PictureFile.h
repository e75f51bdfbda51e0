// Pictures from files: JPEG (baseline and progressive, with the EXIF
// orientation of its APP1 segment) and PNG (every colour type and depth,
// transparency laid over a background colour), told apart by their first
// bytes. The header is read first, and a picture too large is refused from
// it before anything is allocated; decoding scales the picture row by row to
// a given size (platform/Resample.h), with libjpeg-turbo's DCT scaling first
// where the target is much smaller. Every failure raises EInvalidGraphic.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Colors.h"

namespace vantorel {

enum class TPictureKind : std::uint8_t { Jpeg, Png };

// The largest picture taken, in pixels (100 megapixels).
inline constexpr std::int64_t kMaxPicturePixels = 100'000'000;

struct TPictureInfo {
    TPictureKind Kind = TPictureKind::Jpeg;
    std::int32_t StoredWidth = 0, StoredHeight = 0;  // as coded
    int Orientation = 1;                             // EXIF 1 .. 8 (1 for PNG)
    // Upright: the stored size, swapped for orientations 5 to 8.
    std::int32_t Width() const { return Orientation >= 5 ? StoredHeight : StoredWidth; }
    std::int32_t Height() const { return Orientation >= 5 ? StoredWidth : StoredHeight; }
};

// The EXIF orientation in a JPEG's APP1 segment's data ("Exif\0\0" and a TIFF
// block); 1 when there is none or it is damaged.
int ExifOrientation(std::span<const std::uint8_t> app1);

// Reads the header. Raises EInvalidGraphic for an empty file, one that is
// neither JPEG nor PNG, a damaged header, or more than kMaxPicturePixels.
TPictureInfo ReadPictureInfo(std::span<const std::uint8_t> bytes);

// The upright picture scaled to width x height (at least 1 x 1), row by row
// 0x00RRGGBB; transparent parts show `background`. Raises EInvalidGraphic
// when the stream is damaged or ends early. Returns nothing when `cancel`
// became true meanwhile (it is looked at after every row).
std::vector<TPixel> DecodePicture(std::span<const std::uint8_t> bytes, const TPictureInfo& info, std::int32_t width,
                                  std::int32_t height, TPixel background, const std::atomic<bool>* cancel = nullptr);

}  // namespace vantorel
