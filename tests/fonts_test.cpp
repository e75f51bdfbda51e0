// The desktop's font service: faces found for the program's face names, cells
// of the height asked for, glyphs inside their cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/posix/FreeTypeFonts.h"

namespace vantorel::posix {
namespace {

// Checks the font service against whatever fonts the machine has, so the tests compare sizes and
// coverage with loose bounds, not exact glyph shapes. Each test builds its own service. Measure
// gives the box that sizes the buffers Rasterize then fills.
TEST(FreeTypeFonts, FindsAFaceForEveryNameTheProgramUses) {
    FreeTypeFonts fonts;
    EXPECT_NE(fonts.FaceFile({"System", 16, true}).find("Bold"), std::string::npos);
    EXPECT_FALSE(fonts.FaceFile({"MS Sans Serif", 20, false}).empty());
    EXPECT_FALSE(fonts.FaceFile({"Arial", 12, false}).empty());
    // An unknown face name must still yield a file, so text never goes without a font.
    EXPECT_FALSE(fonts.FaceFile({"No Such Face At All", 12, false}).empty());
}

TEST(FreeTypeFonts, CellsHaveTheHeightAskedForAndGrowWithTheText) {
    FreeTypeFonts fonts;
    for (std::int32_t height : {12, 16, 20, 24}) {
        const TFontSpec faceSpec{"MS Sans Serif", height, false};
        const TTextSize one = fonts.Measure(faceSpec, "V"), many = fonts.Measure(faceSpec, "Vantorel 02");
        EXPECT_EQ(one.Height, height);
        EXPECT_GT(one.Width, 0);
        // Eleven characters need only beat two and a half times one V, which leaves room for
        // narrow letters in proportional faces.
        EXPECT_GT(many.Width, 5 * one.Width / 2);
    }
    EXPECT_EQ(fonts.Measure({"System", 16, true}, ""), (TTextSize{0, 0}));
    // With whole-number widths, the minus one lets bold equal regular but not be narrower.
    EXPECT_GT(fonts.Measure({"System", 16, true}, "12:00:00").Width,
              fonts.Measure({"System", 16, false}, "12:00:00").Width - 1);
}

TEST(FreeTypeFonts, GlyphsStayInsideTheirCellsAndAWindowCutsThem) {
    FreeTypeFonts fonts;
    const TFontSpec faceSpec{"System", 16, true};
    const TTextSize size = fonts.Measure(faceSpec, "Whale Sine");
    std::vector<std::uint8_t> full(static_cast<std::size_t>(size.Width * size.Height), 7);
    fonts.Rasterize(faceSpec, "Whale Sine", {0, 0, size.Width, size.Height}, full.data(), size.Width);
    EXPECT_GT(std::count_if(full.begin(), full.end(), [](std::uint8_t c) { return c > 128; }), 40);

    // A window over the lower right quarter, and one wholly outside the box.
    const TRect part{size.Width / 2, size.Height / 2, size.Width + 10, size.Height + 10};
    // The filler 7 shows up any pixel Rasterize leaves unwritten beyond the text box, where 0 is
    // expected.
    std::vector<std::uint8_t> quarter(static_cast<std::size_t>(part.Width() * part.Height()), 7);
    fonts.Rasterize(faceSpec, "Whale Sine", part, quarter.data(), part.Width());
    for (std::int32_t y = 0; y < part.Height(); ++y) {
        for (std::int32_t x = 0; x < part.Width(); ++x) {
            const std::int32_t bx = part.Left + x, by = part.Top + y;
            // For an 80 by 16 box the window starts at 40,8: x 3, y 2 compares with full[10 * 80 +
            // 43], while x 40 lies past the edge and expects 0.
            const std::uint8_t expected =
                bx < size.Width && by < size.Height ? full[static_cast<std::size_t>(by * size.Width + bx)] : 0;
            ASSERT_EQ(quarter[static_cast<std::size_t>(y * part.Width() + x)], expected) << bx << "," << by;
        }
    }
}

}  // namespace
}  // namespace vantorel::posix
