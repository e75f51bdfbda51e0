// Canvas drawing (fill, copy, scaled draw, icon mask, text), the change hook,
// JPEG and icon loading, and the built-in resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/Colors.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Icon.h"
#include "platform/Jpeg.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/sim/SimFont.h"
#include "tests/picture_fixtures.h"

namespace vantorel {
namespace {

// Background colour that every Target starts with. No picture in these tests is large enough for
// PatternPixel to give it: that would take column 0x123 and row 0x456, so an untouched pixel
// cannot pass for a copied one.
constexpr TPixel kBack = 0x00123456;
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The rectangle is half-open: Left and Top belong to it, Right and Bottom do not. An empty or
// inverted rectangle therefore contains no point. The 64-bit coordinates let callers subtract an
// origin or compare against kMin and kMax without overflow.
bool Inside(std::int64_t x, std::int64_t y, const TRect& r) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// A picture whose every pixel is distinct.
TPixel PatternPixel(std::int64_t x, std::int64_t y) { return static_cast<TPixel>(((x & 0xFFF) << 12) | (y & 0xFFF)); }

// Writes through the surface rows instead of the canvas, so origin, clip and change hook play no
// part in preparing a source picture.
void FillPattern(TBitmap& bitmap) {
    const TSurface s = bitmap.Surface();
    for (std::int32_t y = 0; y < s.Height; ++y)
        for (std::int32_t x = 0; x < s.Width; ++x) s.Row(y)[x] = PatternPixel(x, y);
}

// A destination bitmap filled with kBack, with a canvas placed by origin and
// clip, recording what the change hook reports.
struct Target {
    TBitmap Bitmap;
    std::vector<TRect> Changes;
    // The order matters: the background is written straight to the surface before the hook is set,
    // so Changes starts empty and holds just what the test itself draws.
    Target(std::int32_t w, std::int32_t h, std::int32_t originX, std::int32_t originY, const TRect& clip)
        : Bitmap(w, h) {
        const TSurface s = Bitmap.Surface();
        for (std::int32_t y = 0; y < h; ++y) std::fill(s.Row(y), s.Row(y) + w, kBack);
        Bitmap.Canvas().SetOrigin(originX, originY);
        Bitmap.Canvas().SetClipRect(clip);
        // The hook captures this object's address, so a Target has to stay where it was built; a
        // copied or moved one would still report into the old object.
        Bitmap.Canvas().SetChangeHook([this](const TRect& r) { Changes.push_back(r); });
    }
    TCanvas& Canvas() { return Bitmap.Canvas(); }
    TPixel At(std::int32_t x, std::int32_t y) { return Bitmap.Surface().Row(y)[x]; }

    // Compares every surface pixel with `expected` (nullopt: unchanged), and the
    // change hook with the bounding box of the changed pixels.
    void Expect(const std::function<std::optional<TPixel>(std::int64_t, std::int64_t)>& expected) {
        // Starts inside out, so the first changed pixel replaces all four sides through min and
        // max. If no pixel changes, Left is still kMax, which the check at the end uses as its
        // sign for "nothing drawn".
        TRect box{kMax, kMax, kMin, kMin};
        int wrong = 0;
        for (std::int32_t y = 0; y < Bitmap.Height(); ++y)
            for (std::int32_t x = 0; x < Bitmap.Width(); ++x) {
                const std::optional<TPixel> e = expected(x, y);
                // A pixel counts as changed when the callback returns a value, even if that value
                // is kBack. Callers use this for pixels that lie in the drawn area but keep their
                // colour, such as transparent icon pixels. The + 1 makes Right and Bottom
                // exclusive.
                if (e) box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                              std::max(box.Bottom, y + 1)};
                // The counter rises on mismatches alone, because && skips it otherwise, and only
                // the first five are printed. Without the cap, one wrong draw on a 40 x 30 surface
                // could report 1200 pixels.
                if (At(x, y) != e.value_or(kBack) && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << At(x, y) << ", expected "
                                  << e.value_or(kBack);
            }
        if (box.Left == kMax) {
            EXPECT_TRUE(Changes.empty());
        } else {
            // Exactly one report is expected, in surface coordinates and already cut to clip and
            // surface. Call Expect after a single draw on a fresh Target: a second draw that
            // changes something would add another entry and fail here.
            ASSERT_EQ(Changes.size(), 1u);
            EXPECT_EQ(Changes[0], box);
        }
    }
};

// One way to put a canvas on the 40 x 30 surface. A canvas point plus the origin gives the surface
// point, while the clip is not shifted by the origin.
struct Placement {
    const char* Name;
    std::int32_t OriginX, OriginY;
    TRect Clip;  // surface coordinates
};

// The last entry maps canvas point (3, 2) to surface pixel (0, 0), and its clip is larger than the
// surface, so drawing has to be bounded by the surface as well as by the clip.
const Placement kPlacements[] = {
    {"whole surface", 0, 0, {0, 0, 40, 30}},
    {"paint box at (5,4) of 20x15", 5, 4, {5, 4, 25, 19}},
    {"negative origin, clip beyond the surface", -3, -2, {-10, -10, 100, 100}},
};

// ---------------------------------------------------------------- FillRect

TEST(CanvasTest, FillRectClipsToClipAndSurfaceThroughTheOrigin) {
    // In order: an ordinary rectangle, one that spills over every edge, one of zero width, an
    // inverted one, and the largest possible one, where adding an origin in 32 bits would
    // overflow.
    const TRect rects[] = {{2, 3, 10, 8}, {-5, -5, 50, 50}, {10, 10, 10, 20}, {10, 10, 5, 20}, {kMin, kMin, kMax, kMax}};
    for (const Placement& p : kPlacements)
        for (const TRect& r : rects) {
            SCOPED_TRACE(std::string(p.Name) + " rect " + std::to_string(r.Left) + "," + std::to_string(r.Top));
            Target t(40, 30, p.OriginX, p.OriginY, p.Clip);
            t.Canvas().Brush.Color = clRed;
            t.Canvas().FillRect(r);
            t.Expect([&](std::int64_t x, std::int64_t y) -> std::optional<TPixel> {
                // The clip is tested in surface coordinates and the rectangle in canvas
                // coordinates, hence the subtraction. clRed keeps red in its low byte while a
                // pixel keeps it in bits 16 to 23, so 0x0000FF becomes 0x00FF0000.
                if (Inside(x, y, p.Clip) && Inside(x - p.OriginX, y - p.OriginY, r)) return 0x00FF0000;
                return std::nullopt;
            });
        }
}

TEST(CanvasTest, FillRectWithClearBrushOrSystemColour) {
    Target t(8, 8, 0, 0, {0, 0, 8, 8});
    t.Canvas().Brush.Style = TBrushStyle::bsClear;
    t.Canvas().FillRect({0, 0, 8, 8});
    // With a clear brush no pixel changes and the hook must stay silent too, since an all-nullopt
    // expectation requires Changes to be empty.
    t.Expect([](std::int64_t, std::int64_t) { return std::optional<TPixel>{}; });
    t.Canvas().Brush = {clBtnFace, TBrushStyle::bsSolid};
    t.Canvas().FillRect({0, 0, 1, 1});
    EXPECT_EQ(t.At(0, 0), ColorToPixel(clBtnFace));
}

// ---------------------------------------------------------------- CopyRect

// Independent reference of a copy: the nearest source pixel of every visible
// destination pixel, if that source pixel exists.
std::optional<TPixel> ExpectedCopy(std::int64_t x, std::int64_t y, const Placement& p, const TRect& dest,
                                   const TRect& source, std::int64_t sourceW, std::int64_t sourceH,
                                   std::int64_t sourceOriginX, std::int64_t sourceOriginY) {
    // Coordinates go from surface to canvas, then to an offset in the destination, then to a
    // source pixel. 64-bit arithmetic keeps the kMin to kMax rectangles exact.
    const std::int64_t cx = x - p.OriginX, cy = y - p.OriginY;
    // This test must come before the divisions below: a point inside dest proves that dw and dh
    // are positive, so an empty or inverted destination leaves here and cannot divide by zero.
    if (!Inside(x, y, p.Clip) || !Inside(cx, cy, dest)) return std::nullopt;
    const std::int64_t dw = std::int64_t{dest.Right} - dest.Left, dh = std::int64_t{dest.Bottom} - dest.Top;
    const std::int64_t sw = std::int64_t{source.Right} - source.Left, sh = std::int64_t{source.Bottom} - source.Top;
    if (sw <= 0 || sh <= 0) return std::nullopt;
    const std::int64_t i = cx - dest.Left, j = cy - dest.Top;
    // Takes the source column under the centre of destination column i, that is (i + 1/2) * sw /
    // dw rounded down. For 7 source columns over 28, i = 3 gives 49 / 56 = 0 and i = 4 gives 63 /
    // 56 = 1, so each source column fills four.
    const std::int64_t sx = source.Left + sourceOriginX + (2 * i + 1) * sw / (2 * dw);
    const std::int64_t sy = source.Top + sourceOriginY + (2 * j + 1) * sh / (2 * dh);
    // A position outside the source surface leaves the destination pixel as it was; it is neither
    // clamped to the edge nor painted with a filler colour.
    if (sx < 0 || sy < 0 || sx >= sourceW || sy >= sourceH) return std::nullopt;
    return PatternPixel(sx, sy);
}

TEST(CanvasTest, CopyRectOneToOneAndScaledAgainstReference) {
    struct Case {
        TRect Dest, Source;
    };
    const Case cases[] = {
        {{1, 2, 11, 9}, {3, 4, 13, 11}},      // one to one
        {{-4, -3, 12, 9}, {0, 0, 16, 12}},    // cut by the clip
        {{0, 0, 10, 10}, {10, 8, 20, 18}},    // source partly beyond the source surface
        {{0, 0, 10, 10}, {-5, -5, 5, 5}},     // source partly before the source surface
        {{2, 2, 30, 20}, {0, 0, 7, 5}},       // scaled up
        {{2, 2, 6, 5}, {1, 1, 13, 10}},       // scaled down
        {{0, 0, 20, 20}, {8, 6, 18, 16}},     // scaled, source partly beyond
        {{5, 5, 5, 9}, {0, 0, 4, 4}},         // empty destination
        {{0, 0, 4, 4}, {4, 0, 0, 4}},         // inverted source
    };
    TBitmap source(14, 12);
    FillPattern(source);
    // With this origin, the case whose source is {10, 8, 20, 18} reads surface columns 11 to 20
    // and rows 8 to 17. The surface is 14 x 12, so just 3 columns and 4 rows of the destination
    // are painted.
    source.Canvas().SetOrigin(1, 0);  // source rectangles are in the source canvas's coordinates
    for (const Placement& p : kPlacements)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.Name) + " dest " + std::to_string(c.Dest.Left) + "," +
                         std::to_string(c.Dest.Right) + " source " + std::to_string(c.Source.Left));
            Target t(40, 30, p.OriginX, p.OriginY, p.Clip);
            t.Canvas().CopyRect(c.Dest, source.Canvas(), c.Source);
            t.Expect([&](std::int64_t x, std::int64_t y) {
                // The trailing arguments repeat the source's size, 14 x 12, and its origin, (1,
                // 0), and must change together with them.
                return ExpectedCopy(x, y, p, c.Dest, c.Source, 14, 12, 1, 0);
            });
        }
}

TEST(CanvasTest, CopyRectWithinOneSurfaceReadsBeforeItWrites) {
    // Both directions are needed because each one breaks a different naive row order. Moving down
    // by 3 from the top, row 5 receives row 2, and row 8 would then read the overwritten row 5.
    // Moving up, a loop from the bottom fails in the same way.
    for (int direction : {+3, -3}) {
        SCOPED_TRACE(direction);
        TBitmap b(12, 12);
        FillPattern(b);
        b.Canvas().CopyRect({2, 2 + direction, 10, 10 + direction}, b.Canvas(), {2, 2, 10, 10});
        for (std::int32_t y = 0; y < 12; ++y)
            for (std::int32_t x = 0; x < 12; ++x) {
                // The destination also leaves the surface by one row: moving down it spans rows 5
                // to 12 of a surface that ends at row 11, and moving up it starts at row -1. Rows
                // 2 to 9 that are not overwritten must keep their own pattern.
                const bool moved = x >= 2 && x < 10 && y - direction >= 2 && y - direction < 10;
                const TPixel expected = moved ? PatternPixel(x, y - direction) : PatternPixel(x, y);
                ASSERT_EQ(b.Surface().Row(y)[x], expected) << x << "," << y;
            }
    }
}

// ---------------------------------------------------------------- StretchDraw

TEST(CanvasTest, StretchDrawMatchesNaiveNearestScaling) {
    TBitmap picture(7, 5);
    FillPattern(picture);
    // The one-column case shows the centre rule plainly: for a single destination column the
    // source column is 1 * 7 / 2 = 3, the middle of the seven, not the first.
    const TRect rects[] = {
        {0, 0, 7, 5},        // natural size
        {3, 2, 31, 22},      // up, x 4 and y 4
        {1, 1, 18, 12},      // up by uneven factors
        {2, 3, 5, 5},        // down
        {0, 0, 1, 1},        // one pixel
        {-9, -7, 26, 19},    // up, cut on every side by the clip
        {20, 10, 21, 40},    // one column, tall
        {4, 4, 4, 10},       // empty
        {9, 9, 3, 3},        // inverted
        {kMin, kMin, kMax, kMax},  // extreme, cut to the clip
        {50, 50, 60, 60},    // outside the clip
    };
    for (const Placement& p : kPlacements)
        for (const TRect& r : rects) {
            SCOPED_TRACE(std::string(p.Name) + " rect " + std::to_string(r.Left) + "," + std::to_string(r.Top) +
                         "," + std::to_string(r.Right) + "," + std::to_string(r.Bottom));
            Target t(40, 30, p.OriginX, p.OriginY, p.Clip);
            t.Canvas().StretchDraw(r, picture);
            // A stretched draw is expected to equal a copy from the whole 7 x 5 picture with no
            // source origin, so ExpectedCopy serves for both operations.
            t.Expect([&](std::int64_t x, std::int64_t y) { return ExpectedCopy(x, y, p, r, {0, 0, 7, 5}, 7, 5, 0, 0); });
        }
}

// Scaled draws of many sizes onto a surface whose rows are longer than its
// width, against the reference formula: odd sizes, shrink and grow on each
// axis, one-pixel pictures and rectangles, long runs of rows that show one
// source row, rows that start off any alignment, and a clip. Pixels outside the
// drawn area, the row padding included, keep their value.
TEST(CanvasTest, StretchDrawOfManySizesIntoStridedSurfacesMatchesTheReference) {
    struct Case {
        const char* Name;
        std::int32_t SourceW, SourceH;
        TRect Dest;
    };
    const Case cases[] = {
        {"one pixel over everything", 1, 1, {0, 0, 61, 47}},
        {"one column onto one row", 1, 9, {2, 3, 59, 4}},
        {"one row onto one column", 13, 1, {5, 0, 6, 47}},
        {"grow by uneven factors", 7, 5, {3, 2, 60, 45}},
        {"shrink by odd factors", 97, 83, {1, 1, 60, 46}},
        {"shrink across, grow down", 97, 5, {0, 0, 61, 47}},
        {"grow across, shrink down, cut by the surface", 5, 97, {-3, -2, 50, 52}},
        {"two rows", 19, 17, {4, 6, 57, 8}},
        {"eight columns", 9, 9, {1, 0, 9, 16}},
        {"seventeen columns", 9, 9, {5, 30, 22, 46}},
        {"natural size", 31, 23, {10, 7, 41, 30}},
    };
    constexpr std::int32_t kWidth = 61, kHeight = 47;
    // Rows are 61 pixels wide, so these strides leave 3 or 6 padding pixels after each. With 64
    // every row starts at the same alignment modulo 16 bytes; with 67 that alignment shifts from
    // row to row.
    for (const std::ptrdiff_t stride : {std::ptrdiff_t{64}, std::ptrdiff_t{67}})
        for (const bool clipped : {false, true})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.Name) + ", stride " + std::to_string(stride) + (clipped ? ", clipped" : ""));
                TBitmap picture(c.SourceW, c.SourceH);
                FillPattern(picture);
                std::vector<TPixel> pixels(static_cast<std::size_t>(stride) * kHeight, kBack);
                // The canvas sits directly on memory the test owns, which is how the stride can
                // differ from the width. The vector must outlive the canvas's use and must not be
                // resized meanwhile.
                TCanvas canvas(TSurface{pixels.data(), kWidth, kHeight, stride});
                const TRect clip = clipped ? TRect{7, 5, 50, 40} : TRect{0, 0, kWidth, kHeight};
                canvas.SetClipRect(clip);
                canvas.StretchDraw(c.Dest, picture);
                const std::int64_t dw = c.Dest.Right - c.Dest.Left, dh = c.Dest.Bottom - c.Dest.Top;
                int wrong = 0;
                // The inner loop runs to the stride, not the width, so a write that runs past the
                // end of a row is caught in the padding.
                for (std::int64_t y = 0; y < kHeight; ++y)
                    for (std::int64_t x = 0; x < stride; ++x) {
                        // The same centre rule as in ExpectedCopy, without origins. At natural
                        // size dw equals SourceW, so (2 * i + 1) * 31 / 62 gives i back. The
                        // Inside test keeps both offsets non-negative, so the division rounds
                        // down.
                        TPixel expected = kBack;
                        if (x < kWidth && Inside(x, y, clip) && Inside(x, y, c.Dest))
                            expected = PatternPixel((2 * (x - c.Dest.Left) + 1) * c.SourceW / (2 * dw),
                                                    (2 * (y - c.Dest.Top) + 1) * c.SourceH / (2 * dh));
                        const TPixel actual = pixels[static_cast<std::size_t>(y * stride + x)];
                        if (actual != expected && wrong++ < 5)
                            ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << actual
                                          << ", expected " << expected;
                    }
            }
}

// ---------------------------------------------------------------- icons

// The bytes of an .ico file with one image per entry: a palettised image of
// `bits` per pixel whose pixel (x, y) has palette entry IndexAt and whose mask
// bit says transparent where Transparent holds.
struct IcoImage {
    int Size;
    int Bits;
};
// Adding the depth makes the same entry differ between images: entry 0 is 8 in an 8-bit image and
// 4 in a 4-bit one, so drawing from the wrong image shows up as wrong colours. A 32 x 32 image
// uses entries up to 31 + 3 * 31 = 124, whose colours fit in 24 bits.
std::uint32_t PaletteColour(std::size_t i, int bits) { return static_cast<std::uint32_t>(i * 0x010305u + bits); }
std::size_t IndexAt(int x, int y, int bits) { return static_cast<std::size_t>(x + 3 * y) % (std::size_t{1} << bits); }
// Varies in blocks of 4 x 4 pixels, so a mask byte can hold both transparent and opaque pixels.
bool Transparent(int x, int y) { return (x / 4 + y / 4) % 3 == 0; }

// Builds each image into its own blob first, since the directory that precedes them needs their
// sizes and offsets, then writes header, directory and blobs. Sizes must stay below 256 and depths
// at 8 or less, because of the one-byte size fields and the palette loop.
std::vector<std::uint8_t> MakeIco(const std::vector<IcoImage>& images) {
    std::vector<std::uint8_t> out;
    // Both helpers write little-endian and append to whatever out currently holds.
    auto u16 = [&](std::uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    std::vector<std::vector<std::uint8_t>> blobs;
    for (const IcoImage& im : images) {
        std::vector<std::uint8_t> blob;
        // Lends out to the image, as u16 and u32 can write nowhere else. It is empty before each
        // swap, and the second swap at the end of the loop moves the finished bytes into blob and
        // leaves out empty again.
        std::swap(out, blob);
        const std::size_t colours = std::size_t{1} << im.Bits;
        // The bitmap header gives twice the image height, because an icon's colour rows and mask
        // rows count as one bitmap.
        u32(40); u32(im.Size); u32(2 * im.Size); u16(1); u16(im.Bits);
        for (int i = 0; i < 6; ++i) u32(0);
        for (std::size_t i = 0; i < colours; ++i) u32(PaletteColour(i, im.Bits));
        // Rows are padded to a multiple of four bytes. For 32 pixels at 4 bits that is (128 + 31)
        // / 32 * 4 = 16 bytes; for a 16-pixel mask it is (16 + 31) / 32 * 4 = 4, although two
        // would hold the bits.
        const std::size_t colourRow = (im.Size * im.Bits + 31) / 32 * 4, maskRow = (im.Size + 31) / 32 * 4;
        // Bitmap rows are stored bottom up, in the colour part as well as in the mask.
        for (int y = im.Size - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(colourRow, 0);
            for (int x = 0; x < im.Size; ++x) {
                const std::size_t bit = static_cast<std::size_t>(x) * im.Bits;
                // The leftmost pixel takes the highest bits of a byte. At 4 bits, x = 0 shifts by
                // 8 - 4 - 0 = 4 and x = 1 by 8 - 4 - 4 = 0, so two pixels share one byte.
                row[bit / 8] |= static_cast<std::uint8_t>(IndexAt(x, y, im.Bits) << (8 - im.Bits - bit % 8));
            }
            out.insert(out.end(), row.begin(), row.end());
        }
        for (int y = im.Size - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(maskRow, 0);
            for (int x = 0; x < im.Size; ++x)
                if (Transparent(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            out.insert(out.end(), row.begin(), row.end());
        }
        std::swap(out, blob);
        blobs.push_back(std::move(blob));
    }
    u16(0); u16(1); u16(static_cast<std::uint32_t>(images.size()));
    // The header takes 6 bytes and each directory entry 16, so with four images the first blob
    // starts at byte 70. The blobs must be appended in directory order for these offsets to hold.
    std::size_t offset = 6 + 16 * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(images[i].Size)); out.push_back(static_cast<std::uint8_t>(images[i].Size));
        out.push_back(0); out.push_back(0); u16(1); u16(0);  // bit count left 0: read from the bitmap header
        u32(static_cast<std::uint32_t>(blobs[i].size())); u32(static_cast<std::uint32_t>(offset));
        offset += blobs[i].size();
    }
    for (const auto& blob : blobs) out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

TEST(IconTest, ChoosesThe32x32ImageWithMostColoursAndDrawsThroughItsMask) {
    // The wanted image stands third, so taking the first or last entry fails, and so does choosing
    // by depth alone, since the 16 x 16 image is also 8 bits deep.
    const TIcon icon(MakeIco({{16, 8}, {32, 4}, {32, 8}, {32, 1}}));
    ASSERT_EQ(icon.Width(), 32);
    ASSERT_EQ(icon.Height(), 32);
    EXPECT_EQ(icon.BitCount(), 8);
    Target t(50, 50, 2, 1, {0, 0, 40, 40});  // the clip cuts the icon's right and bottom
    t.Canvas().Draw(10, 10, icon);
    t.Expect([](std::int64_t x, std::int64_t y) -> std::optional<TPixel> {
        // Canvas point (10, 10) plus the origin (2, 1) is surface point (12, 11). The clip ends at
        // 40, so 28 columns and 29 rows of the icon remain visible.
        const int ix = static_cast<int>(x) - 12, iy = static_cast<int>(y) - 11;
        if (x >= 40 || y >= 40 || ix < 0 || iy < 0 || ix >= 32 || iy >= 32) return std::nullopt;
        // The hook reports the drawn rectangle, transparent pixels included.
        if (Transparent(ix, iy)) return kBack;
        return PaletteColour(IndexAt(ix, iy, 8), 8);
    });
}

TEST(IconTest, BadBytesRaiseInvalidGraphic) {
    const std::vector<std::uint8_t> good = MakeIco({{32, 4}});
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
    std::vector<std::uint8_t> wrongType = good;
    wrongType[2] = 2;  // a cursor file
    std::vector<std::uint8_t> badOffset = good;
    // Byte 18 is the low byte of the first entry's offset, 6 + 12. The offset changes from 22 to
    // 255, and since the image takes 744 bytes of a 766-byte file, it would now run past the end.
    badOffset[18] = 0xFF;
    // The cuts fall at different stages of reading: within the 6-byte header, within the first
    // directory entry, and within the mask at the end of the image.
    const std::vector<std::uint8_t> cases[] = {{}, cut(4), wrongType, cut(12), badOffset, cut(good.size() - 10)};
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        TIcon icon;
        EXPECT_THROW(icon.LoadFromBytes(bytes), EInvalidGraphic);
        EXPECT_TRUE(icon.Empty());
    }
}

// ---------------------------------------------------------------- text

class TextTest : public ::testing::Test {
protected:
    // Text drawing finds its font through this global. TearDown must reset it, because font_ dies
    // with the fixture and the pointer would otherwise dangle into later tests.
    void SetUp() override { Platform.Fonts = &font_; }
    void TearDown() override { Platform.Fonts = nullptr; }
    TSimFont font_;
};

TEST_F(TextTest, TextOutFillsCellsAndDrawsSimFontGlyphs) {
    // Cells of height 10 are 5 wide; each glyph but the space is its cell inset by 1.
    const char* text = "AB C";
    for (const Placement& p : kPlacements)
        for (TBrushStyle style : {TBrushStyle::bsSolid, TBrushStyle::bsClear}) {
            SCOPED_TRACE(std::string(p.Name) + (style == TBrushStyle::bsSolid ? " solid" : " clear"));
            Target t(40, 30, p.OriginX, p.OriginY, p.Clip);
            t.Canvas().Font.Height = 10;
            t.Canvas().Font.Color = clBlue;
            t.Canvas().Brush.Style = style;
            t.Canvas().TextOut(3, 17, text);
            EXPECT_EQ(t.Canvas().TextExtent(text), (TTextSize{20, 10}));
            t.Expect([&](std::int64_t x, std::int64_t y) -> std::optional<TPixel> {
                const std::int64_t cx = x - p.OriginX - 3, cy = y - p.OriginY - 17;
                // The bounds are checked before text is indexed: cx from 0 to 19 gives cells 0 to
                // 3, one for each character of the string.
                if (!Inside(x, y, p.Clip) || cx < 0 || cy < 0 || cx >= 20 || cy >= 10) return std::nullopt;
                // A glyph covers columns 1 to 3 and rows 1 to 8 of its 5 x 10 cell. For example cx
                // = 7 is column 2 of cell 1, the B, and so is painted; cell 2 is the space and
                // stays plain.
                const bool glyph = text[cx / 5] != ' ' && cx % 5 >= 1 && cx % 5 < 4 && cy >= 1 && cy < 9;
                if (glyph) return 0x000000FF;
                // With a clear brush the cell keeps its background but still returns a value, so
                // the hook has to report the full text cells and not just the glyphs.
                return style == TBrushStyle::bsSolid ? 0x00FFFFFF : kBack;
            });
        }
}

TEST_F(TextTest, NewBitmapCanvasDefaults) {
    TBitmap b(4, 4);
    EXPECT_EQ(b.Canvas().Brush.Color, clWhite);
    EXPECT_EQ(b.Canvas().Brush.Style, TBrushStyle::bsSolid);
    EXPECT_EQ(b.Canvas().Font.Name, "MS Sans Serif");
    EXPECT_EQ(ColorToPixel(b.Canvas().Font.Color), 0u);  // window text of the classic scheme
    EXPECT_EQ(b.Pixels().Pixels[0], 0x00FFFFFFu);
}

// A bitmap made for overwriting has its size and a new canvas, draws into its
// own pixels, and is white again after a change of size.
TEST_F(TextTest, BitmapForOverwriteDrawsIntoItsOwnPixelsAndTurnsWhiteOnResize) {
    auto b = TBitmap::ForOverwrite(5, 3);
    ASSERT_EQ(b->Width(), 5);
    ASSERT_EQ(b->Height(), 3);
    EXPECT_EQ(b->Canvas().Brush.Color, clWhite);
    b->Canvas().Brush.Color = clRed;
    b->Canvas().FillRect({0, 0, 5, 3});
    const TGraphicPixels pixels = b->Pixels();
    EXPECT_EQ(pixels.Stride, 5);
    // Equal pointers show that Pixels() exposes the bitmap's own storage, not a copy. The pointer
    // is fetched anew after SetSize below, as one taken before a resize should not be relied on.
    EXPECT_EQ(pixels.Pixels, b->Surface().Pixels);
    for (std::int32_t i = 0; i < 15; ++i) EXPECT_EQ(pixels.Pixels[i], 0xFF0000u);
    b->SetSize(2, 2);
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(b->Pixels().Pixels[i], 0x00FFFFFFu);
    // A zero or negative side gives an empty bitmap, not an error.
    EXPECT_TRUE(TBitmap::ForOverwrite(0, 7)->Empty());
    EXPECT_TRUE(TBitmap::ForOverwrite(-3, 7)->Empty());
}

// ---------------------------------------------------------------- JPEG

// A width x height JFIF picture: red, green, blue and white quadrants.
std::vector<std::uint8_t> MakeJpeg(bool progressive, int width = 48, int height = 32) {
    fixtures::TJpegOptions options;
    options.Progressive = progressive;
    return fixtures::MakeJpeg(width, height, fixtures::Quadrants(width, height), options);
}

// JPEG is lossy, so each colour channel may differ by up to 24. The top byte gets no such
// tolerance and must be exactly zero.
bool Near(TPixel actual, TPixel expected) {
    if (actual >> 24 != 0) return false;
    for (int shift : {0, 8, 16}) {
        const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > 24) return false;
    }
    return true;
}

TEST(JpegTest, BaselineAndProgressiveDecodeLazilyToTheRightPixels) {
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::vector<std::uint8_t> bytes = MakeJpeg(progressive);
        const TJPEGImage jpeg(bytes);
        EXPECT_EQ(jpeg.Width(), 48);
        EXPECT_EQ(jpeg.Height(), 32);
        EXPECT_EQ(jpeg.Progressive(), progressive);
        EXPECT_FALSE(jpeg.Decoded());  // the header only, so far
        Target t(48, 32, 0, 0, {0, 0, 48, 32});
        t.Canvas().StretchDraw({0, 0, 48, 32}, jpeg);
        // The object is const, so drawing it triggers the decode behind a const interface and
        // Decoded() changes from false to true.
        EXPECT_TRUE(jpeg.Decoded());
        // The four sample points lie in different quarters of the picture, at least 8 pixels from
        // its middle lines x = 24 and y = 16, where compression could mix neighbouring colours.
        EXPECT_TRUE(Near(t.At(8, 8), 0xFF0000));
        EXPECT_TRUE(Near(t.At(40, 8), 0x00FF00));
        EXPECT_TRUE(Near(t.At(8, 24), 0x0000FF));
        EXPECT_TRUE(Near(t.At(40, 24), 0xFFFFFF));
    }
}

// The plain decode: libjpeg's BGRX one row a call, the X byte cleared.
std::vector<TPixel> ReferenceDecode(const std::uint8_t* data, std::size_t size) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The standard libjpeg error handler ends the process on a fatal error, so this function may
    // be given only pictures known to decode.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // Must be set between reading the header, which chooses a default output format, and starting
    // the decode, which fixes it.
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    std::vector<TPixel> pixels(static_cast<std::size_t>(info.output_width) * info.output_height);
    while (info.output_scanline < info.output_height) {
        // libjpeg advances output_scanline with every row it delivers, so it serves both as the
        // loop counter and as the index of the next row to fill.
        JSAMPROW row[1] = {reinterpret_cast<JSAMPROW>(&pixels[std::size_t{info.output_scanline} * info.output_width])};
        jpeg_read_scanlines(&info, row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    for (TPixel& p : pixels) p &= 0x00FFFFFFu;
    return pixels;
}

// Every built-in picture, and pictures of sizes that are no multiple of the
// rows decoded in one call or of four pixels, decode to exactly the plain decode.
TEST(JpegTest, DecodedPixelsEqualThePlainRowByRowDecode) {
    struct Case {
        std::string Name;
        std::vector<std::uint8_t> Bytes;
    };
    std::vector<Case> cases;
    for (const bool progressive : {false, true})
        for (const auto& [w, h] : {std::pair{1, 1}, {3, 17}, {17, 3}, {33, 35}, {48, 32}, {641, 19}})
            cases.push_back({std::to_string(w) + " x " + std::to_string(h) + (progressive ? " progressive" : ""),
                             MakeJpeg(progressive, w, h)});
    for (const TResourceEntry* entry : BuiltInResources())
        if (entry->Size > 2 && entry->Data[0] == 0xFF && entry->Data[1] == 0xD8)
            cases.push_back({std::string(entry->Name), std::vector<std::uint8_t>(entry->Data, entry->Data + entry->Size)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TJPEGImage jpeg(c.Bytes);
        const TGraphicPixels pixels = jpeg.Pixels();
        const std::vector<TPixel> expected = ReferenceDecode(c.Bytes.data(), c.Bytes.size());
        // The size has to match before the comparison, because std::equal takes its length from
        // expected and would read past the decoded pixels if they were fewer. The stride check
        // likewise allows both to be compared as one flat run.
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(pixels.Width) * pixels.Height);
        ASSERT_EQ(pixels.Stride, pixels.Width);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pixels.Pixels));
    }
}

TEST(JpegTest, DamagedStreamsRaiseInvalidGraphicAndStayUsable) {
    const std::vector<std::uint8_t> good = MakeJpeg(false);
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
    std::size_t scan = 0;  // the start-of-scan marker
    while (scan + 1 < good.size() && !(good[scan] == 0xFF && good[scan + 1] == 0xDA)) ++scan;
    // Halfway between the scan marker and the end of the file, so the headers stay intact and the
    // damage first shows while decoding.
    const std::size_t middleOfScan = scan + (good.size() - scan) / 2;
    std::vector<std::uint8_t> endMarkerInScan = good;
    endMarkerInScan[middleOfScan] = 0xFF;
    endMarkerInScan[middleOfScan + 1] = 0xD9;
    std::vector<std::uint8_t> precision12 = good;
    // Looks for the baseline frame marker FF C0. Two length bytes follow it, then the precision at
    // offset 4, the height at 5 and the width at 7.
    for (std::size_t i = 0; i + 4 < precision12.size(); ++i)
        if (precision12[i] == 0xFF && precision12[i + 1] == 0xC0) {
            precision12[i + 4] = 12;
            break;
        }
    // The frame header with another size (height, then width, big-endian).
    auto sized = [&](unsigned width, unsigned height) {
        std::vector<std::uint8_t> bytes = good;
        for (std::size_t i = 0; i + 8 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
                const std::uint8_t size[4] = {std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8),
                                              std::uint8_t(width)};
                std::memcpy(&bytes[i + 5], size, 4);
                break;
            }
        return bytes;
    };
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        bool HeaderFails;
    };
    // HeaderFails separates damage that loading must refuse from damage found on decoding. The two
    // cases just over the bound come to 8192 * 8193 = 67117056 and 65535 * 1025 = 67173375 pixels.
    const Case cases[] = {
        {"empty", {}, true},
        {"the largest size of the format", sized(65535, 65535), true},
        {"one row over the pixel bound", sized(8192, 8193), true},
        {"wide and flat over the pixel bound", sized(65535, 1025), true},
        {"not a JPEG", std::vector<std::uint8_t>(100, 0x42), true},
        {"cut in the header", cut(40), true},
        {"unsupported precision", precision12, true},
        {"cut in the scan", cut(middleOfScan), false},
        {"end marker inside the scan", endMarkerInScan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TJPEGImage jpeg;
        if (c.HeaderFails) {
            try {
                jpeg.LoadFromBytes(c.Bytes);
                ADD_FAILURE() << "no error";
            } catch (const EInvalidGraphic& e) {
                EXPECT_EQ(e.Message().rfind("JPEG error", 0), 0u) << e.Message();
            }
            EXPECT_TRUE(jpeg.Empty());
            continue;
        }
        // Loading succeeds although the scan is damaged, because it reads no further than the
        // header; the error belongs to the draw below.
        jpeg.LoadFromBytes(c.Bytes);
        EXPECT_EQ(jpeg.Width(), 48);
        TBitmap target(48, 32);
        // The second attempt shows that a failed decode is not taken for a finished one: the same
        // draw has to raise again, not paint a partial picture.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                target.Canvas().StretchDraw({0, 0, 48, 32}, jpeg);
                ADD_FAILURE() << "no error";
            } catch (const EInvalidGraphic& e) {
                EXPECT_EQ(e.Message().rfind("JPEG error #", 0), 0u) << e.Message();
                // The prefix alone has 12 characters, so a length above 16 requires more text
                // after it than a short number.
                EXPECT_GT(e.Message().size(), 16u) << e.Message();
            }
            EXPECT_FALSE(jpeg.Decoded());
        }
    }
}

// ---------------------------------------------------------------- resources and colours

TEST(ResourcesTest, EveryBuiltInPictureIsFoundByNameAndLoads) {
    EXPECT_TRUE(FindResource("NO_SUCH_RESOURCE").empty());
    for (const TResourceEntry* entry : BuiltInResources()) {
        SCOPED_TRACE(std::string(entry->Name));
        std::string lower(entry->Name);
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Looks the name up in lower case, so the search has to ignore case. Comparing data
        // pointers then shows that the result is a view of the built-in bytes, not a copy.
        const auto found = FindResource(lower);
        ASSERT_EQ(found.data(), entry->Data);
        ASSERT_EQ(found.size(), entry->Size);
        ASSERT_GT(found.size(), 2u);
        if (found[0] == 0xFF && found[1] == 0xD8) {
            const TJPEGImage jpeg(found);
            EXPECT_FALSE(jpeg.Empty());
            // Loading checks the header alone, so the pixels are requested as well to prove that
            // the whole picture decodes.
            EXPECT_NO_THROW(jpeg.Pixels());
        } else if (entry->Name == "MAINICON") {
            const TIcon icon(found);
            EXPECT_EQ(icon.Width(), 32);
        }
    }
}

TEST(ColorsTest, SystemColoursResolveAndConvertToPixels) {
    struct Case {
        TColor Color;
        TColor Rgb;
        TPixel Pixel;
    };
    // A TColor has red in its low byte and a pixel has blue there, so the outer bytes trade
    // places: 0xC8D0D4 becomes 0xD4D0C8. An unknown system index such as 200 resolves to black,
    // while clNone passes through ColorToRGB unchanged and becomes a white pixel.
    const Case cases[] = {
        {clRed, 0x0000FF, 0xFF0000},          {clNavy, 0x800000, 0x000080},
        {clBtnFace, 0xC8D0D4, 0xD4D0C8},      {clWindowText, 0x000000, 0x000000},
        {clInfoBk, 0xE1FFFF, 0xFFFFE1},       {clHighlight, 0x6A240A, 0x0A246A},
        {SystemColor(200), 0, 0},             {clNone, clNone, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToRGB(c.Color), c.Rgb) << std::hex << c.Color;
        EXPECT_EQ(ColorToPixel(c.Color), c.Pixel) << std::hex << c.Color;
    }
    // Pins the numeric encoding of system colours: the high bit marks them and the low byte is the
    // system index, 15 for clBtnFace and 24 for clInfoBk.
    EXPECT_EQ(clBtnFace, static_cast<TColor>(0x8000000F));
    EXPECT_EQ(clInfoBk, static_cast<TColor>(0x80000018));
}

}  // namespace
}  // namespace vantorel
