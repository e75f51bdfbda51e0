// Pictures from files: header checks, the EXIF orientations, PNG colour
// types over the background, the scaling filters, and damaged input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/PictureFile.h"
#include "platform/Resample.h"
#include "tests/picture_fixtures.h"

namespace vantorel {
namespace {

using namespace fixtures;

// Checks picture reading from bytes in memory to finished pixels, with files that the fixtures
// build on the spot. Most tests take the same path: ReadPictureInfo looks at the header, then
// DecodePicture uses that info to produce a picture of the wanted size, row by row from the top
// left. Near compares colours where loss or rounding is expected; exact comparison is kept for
// results that must not drift. ExifOrientation and TRowResampler are also tested directly, without
// a picture file around them.
int Channel(TPixel p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// Colours match within a JPEG's loss.
::testing::AssertionResult Near(TPixel actual, TPixel expected, int tolerance) {
    // The channels are judged one by one, so a large error in one can't hide behind two good ones.
    // With a tolerance of 8, 0x808080 matches 0x888880 but not 0x898080. The top byte is not
    // compared.
    for (int shift : {16, 8, 0}) {
        if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// Errors from either step pass through to the caller, which the test of damaged files relies on.
std::vector<TPixel> Decode(const std::vector<std::uint8_t>& bytes, std::int32_t width, std::int32_t height,
                           TPixel background = 0) {
    const TPictureInfo info = ReadPictureInfo(bytes);
    return DecodePicture(bytes, info, width, height, background);
}

TEST(PictureFileTest, ExifOrientationIsReadFromEitherByteOrderAndDamageMeansUpright) {
    for (int o = 1; o <= 8; ++o) {
        EXPECT_EQ(ExifOrientation(ExifBlock(o, false)), o);
        EXPECT_EQ(ExifOrientation(ExifBlock(o, true)), o);
    }
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Block;
    };
    // Both helpers take the block by value, so the damage stays in their copy. The comma operator
    // makes the change first and then yields the vector.
    auto cut = [](std::vector<std::uint8_t> b, std::size_t n) { return b.resize(n), b; };
    auto poke = [](std::vector<std::uint8_t> b, std::size_t at, std::uint8_t v) { return b[at] = v, b; };
    // The offsets follow ExifBlock's layout: the byte order mark is at 6, the IFD offset at 10,
    // and the second entry, the orientation, fills 28 to 39. A cut at 30 leaves that entry's tag
    // without its value. 0xF0 at 10 makes the IFD offset 240 in a block of 44 bytes.
    const Case damaged[] = {
        {"out of range", ExifBlock(9)},
        {"zero", ExifBlock(0)},
        {"not Exif", poke(ExifBlock(6), 0, 'X')},
        {"bad byte order", poke(ExifBlock(6), 6, 'X')},
        {"cut in the entries", cut(ExifBlock(6), 30)},
        {"IFD offset past the end", poke(ExifBlock(6), 10, 0xF0)},
        {"empty", {}},
    };
    for (const auto& c : damaged) EXPECT_EQ(ExifOrientation(c.Block), 1) << c.Name;
}

TEST(PictureFileTest, EveryOrientationComesOutUpright) {
    // Stored 64 x 32 quadrants; upright corners for each orientation (UL, UR, LL, LR).
    constexpr TPixel R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;
    struct Case {
        int Orientation;
        TPixel UpperLeft, UpperRight, LowerLeft, LowerRight;
    };
    // For example, orientation 6 needs a quarter turn clockwise: the stored lower left (blue)
    // comes to the upper left and the stored upper left (red) to the upper right, which gives B,
    // R, W, G.
    const Case cases[] = {
        {1, R, G, B, W}, {2, G, R, W, B}, {3, W, B, G, R}, {4, B, W, R, G},
        {5, R, B, G, W}, {6, B, R, W, G}, {7, W, G, B, R}, {8, G, W, R, B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.Orientation));
        // Orientation 3 is also written as a progressive JPEG, so that kind is decoded here too.
        // The quadrants meet at x = 32 and y = 16, on the borders of the 16 x 16 blocks JPEG works
        // in, which keeps their colours from bleeding into each other.
        const auto jpeg = MakeJpeg(64, 32, Quadrants(64, 32), {100, c.Orientation == 3, ExifBlock(c.Orientation)});
        const TPictureInfo info = ReadPictureInfo(jpeg);
        EXPECT_EQ(info.Orientation, c.Orientation);
        // Orientations 5 to 8 swap the sides, so 64 x 32 is reported as 32 x 64. The info already
        // gives the upright size, and that is the size asked of DecodePicture.
        const bool turned = c.Orientation >= 5;
        ASSERT_EQ(info.Width(), turned ? 32 : 64);
        ASSERT_EQ(info.Height(), turned ? 64 : 32);
        const std::int32_t w = info.Width(), h = info.Height();
        const auto pixels = DecodePicture(jpeg, info, w, h, 0);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h));
        // The samples lie in the middle of the quadrants, for 64 x 32 at (16, 8), (48, 8), (16,
        // 24) and (48, 24), far from the edges between colours.
        auto at = [&](std::int32_t x, std::int32_t y) { return pixels[static_cast<std::size_t>(y * w + x)]; };
        EXPECT_TRUE(Near(at(w / 4, h / 4), c.UpperLeft, 8));
        EXPECT_TRUE(Near(at(3 * w / 4, h / 4), c.UpperRight, 8));
        EXPECT_TRUE(Near(at(w / 4, 3 * h / 4), c.LowerLeft, 8));
        EXPECT_TRUE(Near(at(3 * w / 4, 3 * h / 4), c.LowerRight, 8));
    }
}

TEST(PictureFileTest, PngColourTypesDecodeAndTransparencyShowsTheBackground) {
    constexpr TPixel kBackground = 0x204060;
    struct Case {
        const char* Name;
        TPngOptions Options;
        std::uint32_t Colour;  // 0xAARRGGBB
        TPixel Expected;
    };
    // Half transparent: alpha 0x80 takes 128 from the white and 127/255 of the background, so red
    // is 128 + 32 * 127 / 255 = 143.9, either 0x8F or 0x90. The fully transparent row stores
    // white, which would show through if alpha were ignored. Grey is taken from the green byte,
    // 0x77.
    const Case cases[] = {
        {"RGB", {PNG_COLOR_TYPE_RGB, 8, false, {}}, 0xFF123456, 0x123456},
        {"RGB 16 bits", {PNG_COLOR_TYPE_RGB, 16, false, {}}, 0xFF123456, 0x123456},
        {"opaque RGBA", {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}}, 0xFFABCDEF, 0xABCDEF},
        {"transparent", {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}}, 0x00FFFFFF, kBackground},
        {"half transparent", {PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}}, 0x80FFFFFF, 0x8F9FAF},
        {"grey", {PNG_COLOR_TYPE_GRAY, 8, false, {}}, 0xFF007700, 0x777777},
        {"palette", {PNG_COLOR_TYPE_PALETTE, 8, false, {}}, 0xFF00FF80, 0x00FF80},
        {"interlaced", {PNG_COLOR_TYPE_RGB, 8, true, {}}, 0xFF336699, 0x336699},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto png = MakePng(20, 10, [&](std::int32_t, std::int32_t) { return c.Colour; }, c.Options);
        const TPictureInfo info = ReadPictureInfo(png);
        EXPECT_EQ(info.Kind, TPictureKind::Png);
        EXPECT_EQ(info.Width(), 20);
        EXPECT_EQ(info.Height(), 10);
        const auto pixels = DecodePicture(png, info, 20, 10, kBackground);
        ASSERT_EQ(pixels.size(), 200u);
        // The first and the last pixel are checked, so a decode that stops early shows up. The
        // tolerance of 1 leaves room for rounding in the blend.
        EXPECT_TRUE(Near(pixels[0], c.Expected, 1));
        EXPECT_TRUE(Near(pixels[199], c.Expected, 1));
    }
}

TEST(PictureFileTest, ShrinkingAveragesInsteadOfPickingPixels) {
    // A one-pixel checkerboard: nearest-pixel scaling shows black or white
    // (aliasing); averaging gives grey everywhere.
    auto checker = [](std::int32_t x, std::int32_t y) -> std::uint32_t { return (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000; };
    const auto png = MakePng(640, 480, checker, {PNG_COLOR_TYPE_RGB, 8, false, {}});
    // 640 / 64 is exactly 10, so a target pixel covers 50 black and 50 white pixels and must come
    // out within 1 of the middle. At 213 x 160 it covers about 3 x 3 pixels, 5 of one colour and 4
    // of the other, so a plain average gives 113 or 142; the wider tolerance allows for that.
    for (auto [w, h] : {std::pair{64, 48}, {213, 160}, {333, 250}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto pixels = Decode(png, w, h);
        for (TPixel p : pixels) ASSERT_TRUE(Near(p, 0x808080, w == 64 ? 1 : 40));
    }
    // A large JPEG goes through the DCT scaling first and still averages.
    const auto stripes = MakeJpeg(1600, 1200, [](std::int32_t x, std::int32_t) -> std::uint32_t {
        return (x / 8) % 2 ? 0xFFFFFF : 0x000000;
    }, {95, false, {}});
    // The scale is 16 to 1 and the stripes are 8 pixels wide, so a target pixel covers one black
    // and one white stripe.
    const auto small = Decode(stripes, 100, 75);
    for (TPixel p : small) ASSERT_TRUE(Near(p, 0x808080, 12));
}

TEST(PictureFileTest, GrowingIsSmooth) {
    const auto png = MakePng(2, 1, [](std::int32_t x, std::int32_t) -> std::uint32_t { return x ? 0xFFFFFFFF : 0xFF000000; },
                             {PNG_COLOR_TYPE_RGB, 8, false, {}});
    const auto pixels = Decode(png, 8, 4);
    ASSERT_EQ(pixels.size(), 32u);
    // Left edge black, right edge white, and every step between rises.
    EXPECT_EQ(pixels[0], 0x000000u);
    EXPECT_EQ(pixels[7], 0xFFFFFFu);
    // Equal neighbours are allowed, as the filter may stay flat near the edges; a step back
    // towards black is not.
    for (int x = 1; x < 8; ++x) EXPECT_GE(Channel(pixels[x], 8), Channel(pixels[x - 1], 8));
    // Nearest-pixel scaling would give pure black or white here. Linear interpolation would put
    // pixel 3 at 3.5 * 2 / 8 - 0.5 = 0.375 of the way, about 96, well inside the bounds.
    EXPECT_GT(Channel(pixels[3], 8), 0x20);
    EXPECT_LT(Channel(pixels[3], 8), 0xE0);
    EXPECT_EQ(pixels[3], pixels[3 + 8 * 3]);  // rows alike
}

TEST(PictureFileTest, ScalingKeepsASolidColourExactly) {
    constexpr TPixel kColour = 0x3C7FE1;
    struct Size {
        std::int32_t W, H;
    };
    // The pairs cover shrinking, growing, sides of a single pixel, a scale just below one and no
    // change at all. If the filter's weights didn't add up to a whole, or rounding lost a part, a
    // channel would be off by one in some of them.
    const Size sizes[][2] = {{{7, 5}, {3, 2}}, {{3, 2}, {11, 9}}, {{100, 1}, {1, 1}}, {{1, 100}, {37, 3700}},
                             {{640, 480}, {639, 479}}, {{5, 5}, {5, 5}}};
    for (const auto& [from, to] : sizes) {
        TRowResampler scaler(from.W, from.H, to.W, to.H);
        std::vector<TPixel> row(static_cast<std::size_t>(from.W), kColour);
        // The scaler is fed the source rows one at a time, and all from.H of them have to be
        // pushed before the target is complete.
        for (std::int32_t y = 0; y < from.H; ++y) scaler.PushRow(row.data());
        ASSERT_TRUE(scaler.Complete());
        for (TPixel p : scaler.Target()) ASSERT_EQ(p, kColour) << from.W << "x" << from.H << " to " << to.W << "x" << to.H;
    }
}

TEST(PictureFileTest, DamagedOrForeignFilesAreRefusedWithAnError) {
    const auto jpeg = MakeJpeg(64, 48, Quadrants(64, 48));
    const auto png = MakePng(64, 48, [](std::int32_t, std::int32_t) { return 0xFF808080u; });
    auto cut = [](std::vector<std::uint8_t> b, std::size_t n) { return b.resize(n), b; };
    // Overwrites 40 bytes from the middle on with a fixed pattern, so the damage is the same on
    // each run. The start of the file stays whole.
    auto scramble = [](std::vector<std::uint8_t> b) {
        for (std::size_t i = b.size() / 2; i < b.size() / 2 + 40; ++i) b[i] = static_cast<std::uint8_t>(i * 37);
        return b;
    };
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        const char* Message;  // a part of the error's text; empty: any
    };
    // The two oversized files still hold 64 x 48 pixels of data, so the refusal must come from the
    // size the header claims. 50000 * 50000 is 2,500,000,000, more than a signed 32-bit number
    // holds. Cutting 20 bytes off the PNG takes the 12-byte IEND chunk and 8 bytes of the chunk
    // before it. Byte 30 belongs to the checksum of the IHDR chunk.
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "neither"},
        {"JPEG header only", cut(jpeg, 4), ""},
        {"JPEG cut in its data", cut(jpeg, jpeg.size() / 2), ""},
        {"JPEG scrambled", scramble(jpeg), ""},
        {"JPEG of 200 megapixels", WithJpegSize(jpeg, 20000, 10000), "100 megapixels"},
        {"PNG cut in its data", cut(png, png.size() - 20), ""},
        {"PNG with a bad checksum", [&] { auto b = png; b[30] ^= 0xFF; return b; }(), ""},
        {"PNG of 2.5 gigapixels", WithPngSize(png, 50000, 50000), "100 megapixels"},
        {"PNG of no pixels", WithPngSize(png, 0, 48), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            // The error may come from the header check or from the decoding; both count. An
            // exception of another type isn't caught below and fails the test.
            Decode(c.Bytes, 32, 24);
            ADD_FAILURE() << "no error";
        } catch (const EInvalidGraphic& error) {
            EXPECT_NE(error.Message().find(c.Message), std::string::npos) << error.Message();
        }
    }
}

TEST(PictureFileTest, AnInflatingTextChunkIsNotUnpackedWhole) {
    // 16 MiB of one letter packs into a few kilobytes; the picture still shows.
    const auto png = MakePng(16, 16, [](std::int32_t, std::int32_t) { return 0xFF00FF00u; },
                             {PNG_COLOR_TYPE_RGB, 8, false, {{"Comment", std::string(16u << 20, 'a')}}});
    // Makes sure the fixture really is small, under 1 MiB, for a text of 16,777,216 bytes;
    // otherwise the test would not be about inflation.
    EXPECT_LT(png.size(), 1u << 20);
    const auto pixels = Decode(png, 16, 16);
    EXPECT_EQ(pixels[0], 0x00FF00u);
}

TEST(PictureFileTest, ACancelledDecodeGivesNothing) {
    const auto jpeg = MakeJpeg(256, 256, Quadrants(256, 256));
    const std::atomic<bool> cancel{true};
    // The flag is set before the decode starts, so the result doesn't depend on timing. Cancelling
    // is reported by an empty vector, not by an exception.
    EXPECT_TRUE(DecodePicture(jpeg, ReadPictureInfo(jpeg), 100, 100, 0, &cancel).empty());
}

}  // namespace
}  // namespace vantorel
