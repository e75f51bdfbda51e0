// Scaling a picture row by row as it is decoded: each axis by area averaging
// when it shrinks (every source pixel counts with the share of it that a
// target pixel covers) and bilinearly when it grows. Only the target and a
// few rows of sums are held, never the whole source.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Colors.h"

namespace vantorel {

class TRowResampler {
public:
    // Source and target sizes of at least 1 x 1.
    TRowResampler(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t targetWidth,
                  std::int32_t targetHeight);

    // The next source row (sourceWidth pixels, 0x00RRGGBB), top to bottom.
    void PushRow(const TPixel* row);
    // Whether every source row has come.
    bool Complete() const { return nextRow_ == sourceHeight_; }
    // The target's pixels, row by row; complete once every source row has come.
    std::vector<TPixel>& Target() { return target_; }
    std::int32_t TargetWidth() const { return targetWidth_; }
    std::int32_t TargetHeight() const { return targetHeight_; }

private:
    // Target pixel i takes source pixels First .. First + Weights.size() - 1.
    struct Taps {
        std::int32_t First = 0;
        std::vector<float> Weights;
    };
    static std::vector<Taps> AxisTaps(std::int32_t source, std::int32_t target);

    std::int32_t sourceWidth_, sourceHeight_, targetWidth_, targetHeight_;
    std::vector<Taps> columns_, rows_;
    std::vector<std::int32_t> firstRowOf_;  // per source row: the first target row it reaches
    std::vector<float> scaled_;             // one source row scaled across, 3 channels
    std::vector<float> sums_;               // open target rows, a ring of `ring_` rows
    std::int32_t ring_ = 1;
    std::int32_t nextRow_ = 0;
    std::vector<TPixel> target_;
};

// The picture turned upright for an EXIF orientation (1 to 8; others as 1):
// the stored pixels of a stored width x height in, the upright ones out, with
// width and height swapped for 5 to 8.
std::vector<TPixel> Orient(const std::vector<TPixel>& stored, std::int32_t width, std::int32_t height,
                           int orientation);

}  // namespace vantorel
