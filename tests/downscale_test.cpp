// The area-average reduction: exact means of the covered areas, channels
// kept apart, and partial updates that match a whole reduction.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/Downscale.h"
#include "platform/Exceptions.h"

namespace vantorel {
namespace {

// Rows run from the top without padding, so Width is also the stride passed to Reduce. The cast
// comes before the multiplication, so the size is computed as size_t.
struct TPicture {
    std::int32_t Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
    TPicture(std::int32_t w, std::int32_t h, std::uint32_t fill = 0)
        : Width(w), Height(h), Pixels(static_cast<std::size_t>(w) * h, fill) {}
    std::uint32_t& At(std::int32_t x, std::int32_t y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// The target starts with a fill whose top byte is not zero, while the expected pixels have a zero
// there. A pixel that Reduce fails to write therefore shows up in the comparison.
TPicture Reduced(const TDownscaler& down, const TPicture& source) {
    TPicture target(down.TargetWidth(), down.TargetHeight(), 0xDEADBEEF);
    down.Reduce(source.Pixels.data(), source.Width, TRect{0, 0, target.Width, target.Height}, target.Pixels.data(),
                target.Width);
    return target;
}

// The same seed gives the same picture on each run, so a failure can be repeated. The mask leaves
// the top byte zero.
TPicture Random(std::int32_t w, std::int32_t h, unsigned seed) {
    std::mt19937 random(seed);
    TPicture picture(w, h);
    for (auto& p : picture.Pixels) p = random() & 0xFFFFFF;
    return picture;
}

// One channel of a picture reduced the slow way: the integral of the source
// over the target pixel's area, with real-number coverage.
double AreaMean(TPicture& source, std::int32_t tw, std::int32_t th, std::int32_t x, std::int32_t y, int shift) {
    // Each target pixel covers sx by sy source pixels, and a source pixel weighs as much as the
    // area it shares with that rectangle. Three columns into two give sx = 1.5: target column 0
    // spans 0 to 1.5 and takes column 0 whole and half of column 1, so 255 and 0 give 255 / 1.5 =
    // 170, or 0xAA.
    const double sx = double(source.Width) / tw, sy = double(source.Height) / th;
    const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
    double sum = 0;
    for (std::int32_t j = 0; j < source.Height; ++j)
        for (std::int32_t i = 0; i < source.Width; ++i) {
            // Pixels outside the area have a negative overlap. Clamping each direction on its own
            // matters, since two negative overlaps would multiply to a positive weight.
            const double w = std::max(0.0, std::min<double>(x1, i + 1) - std::max<double>(x0, i)) *
                             std::max(0.0, std::min<double>(y1, j + 1) - std::max<double>(y0, j));
            sum += w * ((source.At(i, j) >> shift) & 0xFF);
        }
    // The weights add up to sx * sy, so this division turns the sum into a mean.
    return sum / (sx * sy);
}

TEST(Downscale, SmallPicturesGiveTheMeansOfTheirAreas) {
    struct Case {
        std::string Name;
        std::int32_t SourceWidth, SourceHeight;
        std::vector<std::uint32_t> Source;
        std::int32_t TargetWidth, TargetHeight;
        std::vector<std::uint32_t> Want;
    };
    // Means round to the nearest value with halves going up: 0, 1, 1, 1 average 0.75 and give 1,
    // and 0 with 1 gives 0.5 and also 1. In the channel case red and blue each average 127.5,
    // giving 0x80 apiece with green still 0.
    const std::vector<Case> cases = {
        {"same size is a copy", 2, 1, {0x010203, 0xFFFEFD}, 2, 1, {0x010203, 0xFFFEFD}},
        {"four into one, rounded to the nearest", 2, 2, {0x000000, 0x010000, 0x010000, 0x010000}, 1, 1, {0x010000}},
        {"halves round up", 2, 1, {0x000000, 0x000001}, 1, 1, {0x000001}},
        // Three into two: the middle pixel is shared, a third of each.
        {"three into two shares the middle", 3, 1, {0x0000FF, 0x000000, 0x000030}, 2, 1, {0x0000AA, 0x000020}},
        {"channels never bleed", 2, 1, {0xFF0000, 0x0000FF}, 1, 1, {0x800080}},
        {"columns and rows alike", 1, 3, {0x00FF00, 0x000000, 0x003000}, 1, 2, {0x00AA00, 0x002000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPicture source(c.SourceWidth, c.SourceHeight);
        // The list must hold width times height values, because Reduce gets only a bare pointer
        // and a stride.
        source.Pixels = c.Source;
        const TPicture got = Reduced(TDownscaler(c.SourceWidth, c.SourceHeight, c.TargetWidth, c.TargetHeight), source);
        EXPECT_EQ(got.Pixels, c.Want);
    }
}

TEST(Downscale, ScreenSizesMatchTheAreaIntegralAndKeepAPlainColour) {
    struct Size {
        std::int32_t Sw, Sh, Tw, Th;
    };
    // The sizes cover ratios that split source pixels (64 / 20 = 3.2), a width that stays while
    // the height shrinks by one row, and a whole picture averaged into one pixel.
    for (const Size s : {Size{64, 48, 20, 15}, Size{97, 61, 13, 7}, Size{40, 30, 40, 29}, Size{33, 17, 1, 1}}) {
        SCOPED_TRACE(std::to_string(s.Sw) + "x" + std::to_string(s.Sh) + " -> " + std::to_string(s.Tw) + "x" +
                     std::to_string(s.Th));
        TDownscaler down(s.Sw, s.Sh, s.Tw, s.Th);
        TPicture source = Random(s.Sw, s.Sh, 7);
        TPicture got = Reduced(down, source);
        for (std::int32_t y = 0; y < s.Th; ++y)
            for (std::int32_t x = 0; x < s.Tw; ++x)
                for (int shift : {0, 8, 16}) {
                    const double want = AreaMean(source, s.Tw, s.Th, x, y, shift);
                    const int have = int((got.At(x, y) >> shift) & 0xFF);
                    // Rounding to the nearest may miss the exact mean by at most 0.5; the tiny
                    // extra allows for floating-point error in the slow integral.
                    ASSERT_NEAR(have, want, 0.5 + 1e-9) << "pixel " << x << "," << y << " shift " << shift;
                }
        // A single colour must come back exactly, which fails if the weights of an area do not add
        // up to the whole.
        for (std::uint32_t p : Reduced(down, TPicture(s.Sw, s.Sh, 0x7F3A05)).Pixels) ASSERT_EQ(p, 0x7F3A05u);
    }
}

TEST(Downscale, PartialUpdatesMatchAWholeReduction) {
    // Neither ratio is whole (211 / 50 = 4.22), so target edges cut through source pixels and a
    // changed pixel can affect more than one target pixel.
    const std::int32_t sw = 211, sh = 157, tw = 50, th = 38;
    TDownscaler down(sw, sh, tw, th);
    TPicture source = Random(sw, sh, 11);
    TPicture shown = Reduced(down, source);
    std::mt19937 random(3);
    for (int round = 0; round < 40; ++round) {
        // Change a source rectangle, update only its target rectangle.
        const std::int32_t left = std::int32_t(random() % sw), top = std::int32_t(random() % sh);
        // Right and bottom are exclusive. The added 1 keeps the rectangle from being empty, and
        // the minimum keeps it inside the picture.
        const TRect changed{left, top, std::min(sw, left + 1 + std::int32_t(random() % 30)),
                            std::min(sh, top + 1 + std::int32_t(random() % 30))};
        for (std::int32_t y = changed.Top; y < changed.Bottom; ++y)
            for (std::int32_t x = changed.Left; x < changed.Right; ++x) source.At(x, y) = random() & 0xFFFFFF;
        const TRect area = down.TargetOf(changed);
        // Both pointers are to the start of the whole pictures, with full strides; area alone says
        // which target pixels are rewritten. The rest of shown carries over from earlier rounds,
        // so a TargetOf that is too small leaves an outdated pixel for the next check to find.
        down.Reduce(source.Pixels.data(), sw, area, shown.Pixels.data(), tw);
        ASSERT_EQ(shown.Pixels, Reduced(down, source).Pixels) << "round " << round;

        // What the target rectangle reads lies within SourceOf, and covers the change.
        const TRect read = down.SourceOf(area);
        EXPECT_LE(read.Left, changed.Left);
        EXPECT_LE(read.Top, changed.Top);
        EXPECT_GE(read.Right, changed.Right);
        EXPECT_GE(read.Bottom, changed.Bottom);
        // Flips every colour bit outside the rectangle. A channel value v becomes 255 - v, which
        // is never v again, so all pixels out there differ from the source.
        TPicture outside = source;
        for (std::int32_t y = 0; y < sh; ++y)
            for (std::int32_t x = 0; x < sw; ++x)
                if (x < read.Left || x >= read.Right || y < read.Top || y >= read.Bottom) outside.At(x, y) ^= 0xFFFFFF;
        // Both copies start alike and are reduced over the same area, so they can differ only if
        // Reduce used a pixel from outside the rectangle.
        TPicture a = shown, b = shown;
        down.Reduce(source.Pixels.data(), sw, area, a.Pixels.data(), tw);
        down.Reduce(outside.Pixels.data(), sw, area, b.Pixels.data(), tw);
        ASSERT_EQ(a.Pixels, b.Pixels) << "the area read pixels outside SourceOf, round " << round;
    }
    EXPECT_EQ(down.TargetOf(TRect{0, 0, sw, sh}), (TRect{0, 0, tw, th}));
    // Left equals right here, so the change is empty and no target pixel needs an update.
    EXPECT_TRUE(down.TargetOf(TRect{5, 5, 5, 9}).IsEmpty());
}

// Only reductions are accepted: one pixel too wide or too high throws, as does a zero or negative
// side. Equal sizes are allowed, as the copy case above shows.
TEST(Downscale, ATargetLargerThanItsSourceOrEmptyIsAnError) {
    EXPECT_THROW(TDownscaler(10, 10, 11, 10), Exception);
    EXPECT_THROW(TDownscaler(10, 10, 10, 11), Exception);
    EXPECT_THROW(TDownscaler(10, 10, 0, 5), Exception);
    EXPECT_THROW(TDownscaler(10, 10, 5, -1), Exception);
}

}  // namespace
}  // namespace vantorel
