// Area-average reduction with exact integer weights: along an axis of source
// size S and target size T, source pixel k covers [k T, (k + 1) T) and target
// pixel i covers [i S, (i + 1) S) on a common scale, so every overlap is a
// whole number and a target pixel's weights add up to S (S x S' over both
// axes). Sums are kept in 64 bits and rounded to the nearest on division.
#include "platform/Downscale.h"

#include <algorithm>

#include "platform/Exceptions.h"

namespace vantorel {

std::vector<TDownscaler::TSpan> TDownscaler::Spans(std::int32_t source, std::int32_t target) {
    std::vector<TSpan> spans(static_cast<std::size_t>(target));
    for (std::int32_t i = 0; i < target; ++i) {
        const std::int64_t begin = std::int64_t{i} * source, end = begin + source;
        TSpan& span = spans[static_cast<std::size_t>(i)];
        span.First = static_cast<std::int32_t>(begin / target);
        for (std::int64_t k = span.First; k * target < end; ++k) {
            const std::int64_t overlap = std::min(end, (k + 1) * target) - std::max(begin, k * target);
            span.Weights.push_back(static_cast<std::uint32_t>(overlap));
        }
    }
    return spans;
}

TDownscaler::TDownscaler(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t targetWidth,
                         std::int32_t targetHeight) {
    if (targetWidth <= 0 || targetHeight <= 0 || targetWidth > sourceWidth || targetHeight > sourceHeight)
        throw Exception("A reduction needs a target no larger than its source");
    columns_ = Spans(sourceWidth, targetWidth);
    rows_ = Spans(sourceHeight, targetHeight);
    total_ = std::uint64_t(sourceWidth) * std::uint64_t(sourceHeight);
    sums_.resize(static_cast<std::size_t>(targetWidth) * 3);
}

TRect TDownscaler::TargetOf(const TRect& source) const {
    if (source.IsEmpty()) return {};
    const auto first = [](const std::vector<TSpan>& spans, std::int32_t at) {
        // The first target pixel whose span ends after `at`.
        std::int32_t i = 0;
        while (i < static_cast<std::int32_t>(spans.size()) &&
               spans[static_cast<std::size_t>(i)].First +
                       static_cast<std::int32_t>(spans[static_cast<std::size_t>(i)].Weights.size()) <=
                   at)
            ++i;
        return i;
    };
    const auto last = [](const std::vector<TSpan>& spans, std::int32_t end) {
        // One past the last target pixel whose span starts before `end`.
        std::int32_t i = static_cast<std::int32_t>(spans.size());
        while (i > 0 && spans[static_cast<std::size_t>(i - 1)].First >= end) --i;
        return i;
    };
    TRect r{first(columns_, source.Left), first(rows_, source.Top), last(columns_, source.Right),
            last(rows_, source.Bottom)};
    if (r.IsEmpty()) return {};
    return r;
}

TRect TDownscaler::SourceOf(const TRect& target) const {
    const TRect t{std::max(target.Left, 0), std::max(target.Top, 0), std::min(target.Right, TargetWidth()),
                  std::min(target.Bottom, TargetHeight())};
    if (t.IsEmpty()) return {};
    const TSpan& right = columns_[static_cast<std::size_t>(t.Right - 1)];
    const TSpan& bottom = rows_[static_cast<std::size_t>(t.Bottom - 1)];
    return TRect{columns_[static_cast<std::size_t>(t.Left)].First, rows_[static_cast<std::size_t>(t.Top)].First,
                 right.First + static_cast<std::int32_t>(right.Weights.size()),
                 bottom.First + static_cast<std::int32_t>(bottom.Weights.size())};
}

void TDownscaler::Reduce(const std::uint32_t* source, std::ptrdiff_t sourceStride, const TRect& area,
                         std::uint32_t* target, std::ptrdiff_t targetStride) const {
    const TRect t{std::max(area.Left, 0), std::max(area.Top, 0), std::min(area.Right, TargetWidth()),
                  std::min(area.Bottom, TargetHeight())};
    if (t.IsEmpty()) return;
    const std::uint64_t half = total_ / 2;
    const double reciprocal = 1.0 / static_cast<double>(total_);
    // (sum + half) / total without a division: the double estimate is off by
    // at most one, which the check mends.
    const auto mean = [&](std::uint64_t sum) {
        const std::uint64_t n = sum + half;
        auto q = static_cast<std::uint64_t>(static_cast<double>(n) * reciprocal);
        if (q * total_ > n) --q;
        else if ((q + 1) * total_ <= n) ++q;
        return static_cast<std::uint32_t>(q);
    };
    for (std::int32_t y = t.Top; y < t.Bottom; ++y) {
        std::fill(sums_.begin(), sums_.begin() + 3 * t.Width(), 0);
        const TSpan& row = rows_[static_cast<std::size_t>(y)];
        for (std::size_t j = 0; j < row.Weights.size(); ++j) {
            const std::uint32_t* line = source + (row.First + static_cast<std::ptrdiff_t>(j)) * sourceStride;
            const std::uint64_t wy = row.Weights[j];
            std::uint64_t* sum = sums_.data();
            for (std::int32_t x = t.Left; x < t.Right; ++x, sum += 3) {
                const TSpan& column = columns_[static_cast<std::size_t>(x)];
                const std::uint32_t* pixel = line + column.First;
                // Red and blue in two 32-bit lanes of one product, green alone;
                // one row adds up at most 255 x the source width a channel.
                std::uint64_t rb = 0;
                std::uint32_t g = 0;
                for (std::uint32_t w : column.Weights) {
                    const std::uint32_t p = *pixel++;
                    rb += w * ((std::uint64_t{p & 0xFF0000} << 16) | (p & 0xFF));
                    g += w * ((p >> 8) & 0xFF);
                }
                sum[0] += wy * (rb >> 32), sum[1] += wy * g, sum[2] += wy * (rb & 0xFFFFFFFF);
            }
        }
        std::uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * targetStride + t.Left;
        const std::uint64_t* sum = sums_.data();
        for (std::int32_t x = t.Left; x < t.Right; ++x, sum += 3)
            *out++ = mean(sum[0]) << 16 | mean(sum[1]) << 8 | mean(sum[2]);
    }
}

}  // namespace vantorel
