// The preview thumbnail: its exact composition on a bitmap, and the drawing
// passes against a scripted host window.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/Colors.h"
#include "platform/Platform.h"
#include "platform/sim/SimFont.h"
#include "startup/Preview.h"

namespace vantorel {
namespace {

constexpr TPixel kWhite = 0xFFFFFF;
constexpr TPixel kBlack = 0x000000;  // the window-text colour

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override { Platform.Fonts = &font; }
    void TearDown() override { Platform = TPlatform{}; }
    TSimFont font;
};

bool Inside(std::int32_t x, std::int32_t y, const TRect& r) {
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

struct SizeCase {
    std::int32_t W, H;
    const char* What;
};

// Every pixel of the w x h area: the icon's own pixel where its mask shows it;
// else, inside a text line's cells, white or text colour; else white. And the
// text shows: each line that reaches into the window has glyph pixels there
// that the icon does not cover.
TEST_F(PreviewTest, ThumbnailIsWhiteGroundTextLinesAndMaskedIcon) {
    const SizeCase cases[] = {
        {200, 150, "the host's usual size"},
        {152, 112, "the first line below the icon"},
        {120, 70, "the first line reaches into the icon's rows"},
        {90, 60, "both lines reach into the icon's rows"},
        {80, 45, "lower than 59: the first line starts above the top"},
        {40, 20, "lower than 39: only the second line's lower part"},
    };
    const TIcon icon = PreviewIcon();
    const TGraphicPixels iconPixels = icon.Pixels();
    ASSERT_EQ(icon.Width(), 32);
    ASSERT_EQ(icon.Height(), 32);
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.What);
        TBitmap background, buffer;
        MakePreviewBackground(background, c.W, c.H);
        ComposePreviewThumbnail(buffer, background, icon, c.W, c.H);
        ASSERT_EQ(buffer.Width(), c.W + 1);
        ASSERT_EQ(buffer.Height(), c.H + 1);

        const TRect iconBox{10, 10, 42, 42};
        const TTextSize first = font.Measure({"MS Sans Serif", 20}, "Vantorel 02");
        const TTextSize second = font.Measure({"MS Sans Serif", 20}, "Screen Saver");
        const TRect lines[] = {{10, c.H - 59, 10 + first.Width, c.H - 39}, {10, c.H - 39, 10 + second.Width, c.H - 19}};
        int textPixels[2] = {0, 0};
        for (std::int32_t y = 0; y < c.H; ++y) {
            for (std::int32_t x = 0; x < c.W; ++x) {
                const TPixel got = buffer.Canvas().Pixel(x, y);
                if (Inside(x, y, iconBox)) {
                    const std::ptrdiff_t i = (y - 10) * iconPixels.MaskStride + (x - 10);
                    if (!iconPixels.Mask || iconPixels.Mask[i] == 255) {
                        ASSERT_EQ(got, iconPixels.Pixels[(y - 10) * iconPixels.Stride + (x - 10)])
                            << "icon pixel at " << x << "," << y;
                        continue;
                    }
                }
                bool inLine = false;
                for (int k = 0; k < 2; ++k) {
                    if (!Inside(x, y, lines[k])) continue;
                    inLine = true;
                    if (got == kBlack) ++textPixels[k];
                }
                if (inLine) {
                    ASSERT_TRUE(got == kWhite || got == kBlack) << "text cell pixel at " << x << "," << y;
                } else {
                    ASSERT_EQ(got, kWhite) << "ground at " << x << "," << y;
                }
            }
        }
        for (int k = 0; k < 2; ++k)
            if (lines[k].Bottom > 1) {
                EXPECT_GT(textPixels[k], 0) << "line " << k + 1 << " shows";
            }
        // The passes draw on the buffer only: the background stays plain.
        for (std::int32_t y = 0; y < c.H; ++y)
            for (std::int32_t x = 0; x < c.W; ++x) ASSERT_EQ(background.Canvas().Pixel(x, y), kWhite);
    }
}

TEST_F(PreviewTest, TheHostsUsualSizeHasItsLinesAt91And111) {
    const TIcon icon = PreviewIcon();
    TBitmap background, buffer;
    MakePreviewBackground(background, 200, 150);
    ComposePreviewThumbnail(buffer, background, icon, 200, 150);
    EXPECT_EQ(background.Width(), 201);
    EXPECT_EQ(background.Height(), 151);
    // Rows holding glyph pixels, outside the icon's columns.
    std::vector<std::int32_t> rows;
    for (std::int32_t y = 0; y < 150; ++y) {
        for (std::int32_t x = 0; x < 200; ++x) {
            if (buffer.Canvas().Pixel(x, y) == kBlack && !(x >= 10 && x < 42 && y >= 10 && y < 42)) {
                EXPECT_GE(x, 10);
                rows.push_back(y);
                break;
            }
        }
    }
    ASSERT_FALSE(rows.empty());
    // The fixed-metric font insets each glyph by one pixel in its 20-pixel cell.
    EXPECT_EQ(rows.front(), 91 + 1);
    EXPECT_EQ(rows.back(), 111 + 20 - 2);
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), 111 - 2) != rows.end());
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), 111 + 1) != rows.end());
}

// A host window that is visible for a given number of passes, whose size may
// change while the preview runs.
class ScriptedHost final : public IPreviewHost {
public:
    bool BecomesVisible = true;
    int VisiblePasses = 0;
    TPreviewSize Size{200, 150};

    int SizeReads = 0;
    int Waits = 0;
    std::vector<TPreviewSize> Shown;
    TPixel LastCorner = 0;
    int LastIconInk = 0;  // pixels of the icon's box that are not white

    bool WaitUntilVisible() override { return BecomesVisible; }
    TPreviewSize OuterSize() override {
        ++SizeReads;
        return Size;
    }
    bool Visible() override { return static_cast<int>(Shown.size()) < VisiblePasses; }
    void Show(const TBitmap& thumbnail, std::int32_t width, std::int32_t height) override {
        EXPECT_EQ(thumbnail.Width(), width + 1);
        EXPECT_EQ(thumbnail.Height(), height + 1);
        Shown.push_back({width, height});
        LastCorner = thumbnail.Canvas().Pixel(0, 0);
        LastIconInk = 0;
        for (std::int32_t y = 10; y < 42; ++y)
            for (std::int32_t x = 10; x < 42; ++x) LastIconInk += thumbnail.Canvas().Pixel(x, y) != kWhite;
        Size = {Size.Width + 50, Size.Height + 50};  // the host resizes its window
    }
    void WaitForNextPass() override { ++Waits; }
};

TEST_F(PreviewTest, PassesRunWhileVisibleAtTheFirstSize) {
    ScriptedHost host;
    host.VisiblePasses = 3;
    RunPreview(host);
    EXPECT_EQ(host.SizeReads, 1);
    ASSERT_EQ(host.Shown.size(), 3u);
    for (const TPreviewSize& size : host.Shown) {
        EXPECT_EQ(size.Width, 200);
        EXPECT_EQ(size.Height, 150);
    }
    EXPECT_EQ(host.Waits, 3);
    EXPECT_EQ(host.LastCorner, kWhite);
    EXPECT_GT(host.LastIconInk, 0) << "the icon";
}

TEST_F(PreviewTest, NothingIsDrawnForAWindowThatIsHiddenOrNeverShows) {
    ScriptedHost never;
    never.BecomesVisible = false;
    RunPreview(never);
    ScriptedHost hidden;
    hidden.VisiblePasses = 0;
    RunPreview(hidden);
    EXPECT_EQ(never.SizeReads, 0);
    EXPECT_TRUE(never.Shown.empty());
    EXPECT_TRUE(hidden.Shown.empty());
}

}  // namespace
}  // namespace vantorel
