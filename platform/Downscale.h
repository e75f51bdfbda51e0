// Area-average reduction of a 32-bit picture: each destination pixel is the
// mean of the source area it covers, partly covered source pixels weighted
// by their covered share, each 8-bit channel on its own. Used to show a
// picture laid out for a large screen in a smaller window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Types.h"

namespace vantorel {

class TDownscaler {
public:
    // Maps a source of sourceWidth x sourceHeight onto targetWidth x
    // targetHeight; a target side larger than the source's, or not positive,
    // is an Exception.
    TDownscaler(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t targetWidth,
                std::int32_t targetHeight);

    std::int32_t TargetWidth() const { return static_cast<std::int32_t>(columns_.size()); }
    std::int32_t TargetHeight() const { return static_cast<std::int32_t>(rows_.size()); }

    // The target rectangle whose pixels take part of the source rectangle
    // `source` (clipped to the source), and the source rectangle that a
    // target rectangle reads (clipped to the target).
    TRect TargetOf(const TRect& source) const;
    TRect SourceOf(const TRect& target) const;

    // Computes the target pixels of `area` (target coordinates, clipped to the
    // target) from the whole source; `source` and `target` point at pixel
    // (0, 0) of their pictures, strides in pixels.
    void Reduce(const std::uint32_t* source, std::ptrdiff_t sourceStride, const TRect& area, std::uint32_t* target,
                std::ptrdiff_t targetStride) const;

private:
    // The source pixels one target pixel of an axis covers: the first one,
    // and the covered share of each (in units of 1 / target size; they add
    // up to the source size).
    struct TSpan {
        std::int32_t First = 0;
        std::vector<std::uint32_t> Weights;
    };
    static std::vector<TSpan> Spans(std::int32_t source, std::int32_t target);

    std::vector<TSpan> columns_;
    std::vector<TSpan> rows_;
    std::uint64_t total_ = 1;  // the weights of one target pixel added up
    mutable std::vector<std::uint64_t> sums_;  // one row of channel sums
};

}  // namespace vantorel
