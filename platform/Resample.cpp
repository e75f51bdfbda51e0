// Separable scaling with per-axis tap lists, fed one source row at a time.
#include "platform/Resample.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

// Scales a picture in one pass over its source rows and, separately, turns a finished picture
// upright. The constructor has AxisTaps work out, for each axis, which source pixels feed a target
// pixel and with what weights, and sizes the ring of sums from that. PushRow scales a row across
// with the column weights, then adds it, weighted again, to each target row it feeds. A target row
// is written out at its last source row and its ring slot is cleared for a later one, so rows must
// come in order from the top.
std::vector<TRowResampler::Taps> TRowResampler::AxisTaps(std::int32_t source, std::int32_t target) {
    std::vector<Taps> taps(static_cast<std::size_t>(target));
    const double scale = static_cast<double>(source) / target;
    for (std::int32_t i = 0; i < target; ++i) {
        Taps& t = taps[static_cast<std::size_t>(i)];
        // Equal sizes come here too: the scale is 1 and each target pixel gets one source pixel
        // with weight 1.
        if (target <= source) {
            // Area: target pixel i covers [i * scale, (i + 1) * scale) of the source.
            const double from = i * scale, to = (i + 1) * scale;
            const auto first = static_cast<std::int32_t>(std::floor(from));
            // The end of the span is exclusive, hence the - 1; the min keeps a rounded-up end
            // inside the source. For 5 pixels onto 2 the scale is 2.5: target 0 takes pixels 0 to
            // 2 with weights 0.4, 0.4, 0.2, and target 1 takes 2 to 4 with 0.2, 0.4, 0.4.
            const auto last = std::min(source - 1, static_cast<std::int32_t>(std::ceil(to)) - 1);
            t.First = first;
            for (std::int32_t j = first; j <= last; ++j) {
                const double cover = std::min<double>(to, j + 1) - std::max<double>(from, j);
                t.Weights.push_back(static_cast<float>(std::max(0.0, cover) / scale));
            }
        } else {
            // Bilinear between the two source pixels around the target pixel's centre.
            const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, static_cast<double>(source - 1));
            const auto first = static_cast<std::int32_t>(std::floor(centre));
            const double f = centre - first;
            t.First = first;
            t.Weights.push_back(static_cast<float>(1 - f));
            // On the last source pixel the clamp has made f 0, so dropping the second weight loses
            // nothing and keeps the taps inside the source.
            if (first + 1 < source) t.Weights.push_back(static_cast<float>(f));
        }
    }
    return taps;
}

// The sizes are raised to at least 1 before AxisTaps divides by them. firstRowOf_ starts at
// targetHeight_, which stands for "reaches no target row" and lets the minimum below work.
TRowResampler::TRowResampler(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t targetWidth,
                             std::int32_t targetHeight)
    : sourceWidth_(std::max(1, sourceWidth)),
      sourceHeight_(std::max(1, sourceHeight)),
      targetWidth_(std::max(1, targetWidth)),
      targetHeight_(std::max(1, targetHeight)),
      columns_(AxisTaps(sourceWidth_, targetWidth_)),
      rows_(AxisTaps(sourceHeight_, targetHeight_)),
      firstRowOf_(static_cast<std::size_t>(sourceHeight_), targetHeight_),
      scaled_(static_cast<std::size_t>(targetWidth_) * 3),
      target_(static_cast<std::size_t>(targetWidth_) * targetHeight_) {
    // The target rows a source row reaches are contiguous and move down with
    // it; the ring holds as many as one source row reaches at most.
    std::vector<std::int32_t> reach(static_cast<std::size_t>(sourceHeight_), 0);
    for (std::int32_t dy = 0; dy < targetHeight_; ++dy) {
        const Taps& t = rows_[static_cast<std::size_t>(dy)];
        for (std::size_t k = 0; k < t.Weights.size(); ++k) {
            const auto sy = static_cast<std::size_t>(t.First) + k;
            firstRowOf_[sy] = std::min(firstRowOf_[sy], dy);
            ++reach[sy];
        }
    }
    // Going from 5 rows to 2, source row 2 feeds both target rows, so the ring needs 2 slots. With
    // fewer, two unfinished rows would share a slot through dy % ring_ and mix their sums.
    ring_ = std::max(1, *std::max_element(reach.begin(), reach.end()));
    sums_.assign(static_cast<std::size_t>(ring_) * targetWidth_ * 3, 0.0f);
}

void TRowResampler::PushRow(const TPixel* row) {
    // Rows beyond the source height are ignored.
    if (nextRow_ >= sourceHeight_) return;
    const std::int32_t sy = nextRow_++;
    for (std::int32_t dx = 0; dx < targetWidth_; ++dx) {
        const Taps& t = columns_[static_cast<std::size_t>(dx)];
        float r = 0, g = 0, b = 0;
        const TPixel* from = row + t.First;
        const float* weights = t.Weights.data();
        const std::size_t count = t.Weights.size();
        for (std::size_t k = 0; k < count; ++k) {
            const TPixel p = from[k];
            const float w = weights[k];
            r += w * static_cast<float>((p >> 16) & 0xFF);
            g += w * static_cast<float>((p >> 8) & 0xFF);
            b += w * static_cast<float>(p & 0xFF);
        }
        float* out = &scaled_[static_cast<std::size_t>(dx) * 3];
        out[0] = r, out[1] = g, out[2] = b;
    }
    const std::size_t stride = static_cast<std::size_t>(targetWidth_) * 3;
    for (std::int32_t dy = firstRowOf_[static_cast<std::size_t>(sy)]; dy < targetHeight_; ++dy) {
        const Taps& t = rows_[static_cast<std::size_t>(dy)];
        // First never falls as dy grows, so no later target row can take this source row either.
        // Past this check sy - t.First cannot be negative, which the unsigned k relies on.
        if (t.First > sy) break;
        const auto k = static_cast<std::size_t>(sy - t.First);
        if (k >= t.Weights.size()) continue;
        const float w = t.Weights[k];
        float* sum = &sums_[static_cast<std::size_t>(dy % ring_) * stride];
        for (std::size_t i = 0; i < stride; ++i) sum[i] += w * scaled_[i];
        if (k + 1 == t.Weights.size()) {
            // The target row's last source row: write it out and free its place in the ring.
            TPixel* out = &target_[static_cast<std::size_t>(dy) * targetWidth_];
            for (std::int32_t dx = 0; dx < targetWidth_; ++dx) {
                auto channel = [&](std::size_t c) {
                    // Adding 0.5 before the cut to int rounds to nearest: 127.6 becomes 128. The
                    // limits catch float sums that drift just outside 0 to 255.
                    const float v = sum[static_cast<std::size_t>(dx) * 3 + c] + 0.5f;
                    return static_cast<TPixel>(v <= 0 ? 0 : v >= 255 ? 255 : static_cast<int>(v));
                };
                out[dx] = channel(0) << 16 | channel(1) << 8 | channel(2);
            }
            // Target row dy + ring_ adds into this same slot and must start from zero.
            std::fill(sum, sum + stride, 0.0f);
        }
    }
}

// Walks the upright picture and looks up the stored pixel for each place, so every output pixel is
// set once. `stored` must hold width * height pixels.
std::vector<TPixel> Orient(const std::vector<TPixel>& stored, std::int32_t width, std::int32_t height,
                           int orientation) {
    if (orientation < 2 || orientation > 8) return stored;
    const bool swap = orientation >= 5;
    const std::int32_t ow = swap ? height : width, oh = swap ? width : height;
    std::vector<TPixel> upright(stored.size());
    for (std::int32_t oy = 0; oy < oh; ++oy) {
        for (std::int32_t ox = 0; ox < ow; ++ox) {
            std::int32_t sx = ox, sy = oy;
            switch (orientation) {
                case 2: sx = width - 1 - ox; break;
                case 3: sx = width - 1 - ox, sy = height - 1 - oy; break;
                case 4: sy = height - 1 - oy; break;
                case 5: sx = oy, sy = ox; break;
                // A quarter turn clockwise: for a stored 3 x 2 picture the upright one is 2 x 3,
                // and its top left pixel comes from sx 0, sy 1, the stored bottom left.
                case 6: sx = oy, sy = height - 1 - ox; break;
                case 7: sx = width - 1 - oy, sy = height - 1 - ox; break;
                case 8: sx = width - 1 - oy, sy = ox; break;
            }
            upright[static_cast<std::size_t>(oy) * ow + ox] = stored[static_cast<std::size_t>(sy) * width + sx];
        }
    }
    return upright;
}

}  // namespace vantorel
