// Rounding, the stage layout, the style table and the frame rectangles of the transitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "slideshow/Layout.h"
#include "slideshow/Rounding.h"
#include "slideshow/TransitionStyles.h"

namespace vantorel {
namespace {

// Pins down the slideshow's arithmetic with exact pixel tables and with properties checked over
// many frames. The rounding rule comes first because the expected numbers further down depend on
// it: a half pixel goes to the even side in layouts and frame rectangles alike. The transition
// tests look up a row of kTransitionStyles and pass it to FrameRectsFor with a frame number and a
// step per frame. The calls share no changing state, so the tests can run in any order.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    // Values beyond the 32-bit range are clamped to its ends, as the two 1e12 rows show, instead
    // of overflowing in the conversion.
    const std::pair<double, std::int32_t> cases[] = {
        {62.5, 62}, {253.5, 254}, {190.5, 190}, {-98.5, -98}, {0.5, 0}, {1.5, 2}, {-0.5, 0},
        {-1.5, -2}, {499.2, 499}, {374.4, 374}, {37.5000001, 38}, {-2.7, -3}, {1e12, INT_MAX}, {-1e12, INT_MIN},
    };
    for (const auto& [x, r] : cases) EXPECT_EQ(rnd(x), r) << x;
}

struct LayoutCase {
    std::int32_t ScreenW, ScreenH, Size;
    TStageLayout Expected;
};

TEST(Layout, PictureAreaAndSplashFollowTheScreenAndTheSizeSetting) {
    // The area is 400 x 300 plus Size tenths of what the screen has beyond that. For 1024 x 768 at
    // 8: 624 * 0.8 = 499.2 gives 499 + 400 = 899, 468 * 0.8 = 374.4 gives 374 + 300 = 674, and the
    // left edge is (1024 - 899) / 2 = 62.5, rounded to 62. The splash position depends on the
    // screen alone, so it is the same in each 1024 x 768 row.
    const LayoutCase cases[] = {
        {1024, 768, 8, {62, 47, 899, 674, 254, 190}},
        {640, 480, 1, {108, 81, 424, 318, 62, 46}},
        {800, 600, 5, {100, 75, 600, 450, 142, 106}},
        {1280, 1024, 8, {88, 72, 1104, 879, 382, 318}},
        {1920, 1080, 10, {0, 0, 1920, 1080, 702, 346}},
        {400, 300, 3, {0, 0, 400, 300, -58, -44}},
        {1024, 768, 0, {312, 234, 400, 300, 254, 190}},
        {1024, 768, 15, {-156, -117, 1336, 1002, 254, 190}},
        // Above SizeSetup 10 the area outgrows the screen and stays exact within the memory bound.
        {7680, 4320, 12, {-728, -402, 9136, 5124, 3582, 1966}},
        {1024, 768, 140, {-4056, -3042, 9136, 6852, 254, 190}},
        {1024, 768, -5, {468, 351, 88, 66, 254, 190}},
    };
    for (const auto& c : cases) {
        auto got = ComputeLayout(c.ScreenW, c.ScreenH, c.Size);
        SCOPED_TRACE(testing::Message() << c.ScreenW << "x" << c.ScreenH << " size " << c.Size);
        EXPECT_EQ(got.PictureLeft, c.Expected.PictureLeft);
        EXPECT_EQ(got.PictureTop, c.Expected.PictureTop);
        EXPECT_EQ(got.PictureWidth, c.Expected.PictureWidth);
        EXPECT_EQ(got.PictureHeight, c.Expected.PictureHeight);
        EXPECT_EQ(got.SplashLeft, c.Expected.SplashLeft);
        EXPECT_EQ(got.SplashTop, c.Expected.SplashTop);
    }
}

// Past the memory bound the area keeps its proportions and its centre.
TEST(Layout, AreasPastTheMemoryBoundShrinkToItKeepingTheirShape) {
    struct Case {
        std::int32_t ScreenW, ScreenH, Size;
    };
    const Case cases[] = {{1024, 768, 150}, {1024, 768, 1000}, {1024, 768, INT_MAX}, {7680, 4320, 100},
                          {1920, 1080, 2000}, {640, 480, 123456}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ScreenW << "x" << c.ScreenH << " size " << c.Size);
        // The bound in pixels is the larger of four screens and a fixed 67,108,864. At 1024 x 768
        // four screens are only 3,145,728, so the fixed part decides; at 7680 x 4320 they are
        // 132,710,400 and win.
        const double most = std::max(4.0 * c.ScreenW * c.ScreenH, 256.0 * 1024 * 1024 / 4);
        const double k = c.Size / 10.0;
        // Worked out in double, because a Size of INT_MAX would overflow 32-bit arithmetic here.
        const double exactW = std::round((c.ScreenW - 400) * k) + 400, exactH = std::round((c.ScreenH - 300) * k) + 300;
        ASSERT_GT(exactW * exactH, most) << "the case lies past the bound";
        const TStageLayout got = ComputeLayout(c.ScreenW, c.ScreenH, c.Size);
        const double pixels = static_cast<double>(got.PictureWidth) * got.PictureHeight;
        EXPECT_LE(pixels, most);
        EXPECT_GT(pixels, most * 0.999) << "no smaller than it must be";
        EXPECT_NEAR(static_cast<double>(got.PictureWidth) / got.PictureHeight, exactW / exactH, 0.001);
        // An odd remainder cannot be split evenly, so one pixel of difference is allowed: a left
        // edge of 62 and a width of 899 on a 1024 screen give 1023.
        EXPECT_LE(std::abs(2 * got.PictureLeft + got.PictureWidth - c.ScreenW), 1) << "centred";
        EXPECT_LE(std::abs(2 * got.PictureTop + got.PictureHeight - c.ScreenH), 1) << "centred";
    }
    // Both sides come out negative here, so their product is positive and huge; a test of the
    // product alone would take it for an area past the bound.
    const TStageLayout negative = ComputeLayout(1024, 768, INT_MIN);
    EXPECT_LT(negative.PictureWidth, 0) << "a negative setting is left as the formula gives it";
}

struct FrameCase {
    std::int32_t Style, N;
    float StepX, StepY;
    std::int32_t W, H;
    TRect Frame, Source;
};

TEST(TransitionRects, FramesGrowFromTheAnchor) {
    // Frame n measures n steps, rounded: with 600 / 16 = 37.5, frame 1 is 38 wide and frame 3, at
    // 112.5, is 112. The source has the same size but lies at the opposite edge or corner, so
    // style 3 starts its source at 600 - 38 = 562. Steps below one pixel can give an empty first
    // frame.
    const float sx16 = 600.0f / 16, sy16 = 450.0f / 16, sx64 = 600.0f / 64, sy64 = 450.0f / 64;
    const float sx55 = 899.0f / 55, sy55 = 674.0f / 55;
    const FrameCase cases[] = {
        {3, 1, sx16, sy16, 600, 450, {0, 0, 38, 28}, {562, 422, 600, 450}},
        {3, 2, sx16, sy16, 600, 450, {0, 0, 75, 56}, {525, 394, 600, 450}},
        {3, 3, sx16, sy16, 600, 450, {0, 0, 112, 84}, {488, 366, 600, 450}},
        {3, 4, sx16, sy16, 600, 450, {0, 0, 150, 112}, {450, 338, 600, 450}},
        {3, 16, sx16, sy16, 600, 450, {0, 0, 600, 450}, {0, 0, 600, 450}},
        {19, 1, sx64, sy64, 600, 450, {0, 0, 9, 7}, {591, 443, 600, 450}},
        {19, 2, sx64, sy64, 600, 450, {0, 0, 19, 14}, {581, 436, 600, 450}},
        {19, 64, sx64, sy64, 600, 450, {0, 0, 600, 450}, {0, 0, 600, 450}},
        {5, 1, sx55, sy55, 899, 674, {883, 662, 899, 674}, {0, 0, 16, 12}},
        {5, 55, sx55, sy55, 899, 674, {0, 0, 899, 674}, {0, 0, 899, 674}},
        {11, 1, 899.0f / 1000, 674.0f / 1000, 899, 674, {0, 0, 1, 1}, {898, 673, 899, 674}},
        {11, 1, 0.4f, 0.3f, 400, 300, {0, 0, 0, 0}, {400, 300, 400, 300}},
        {11, 2, 0.4f, 0.3f, 400, 300, {0, 0, 1, 1}, {399, 299, 400, 300}},
        // 15 x 0.3f is 4.50000018 in double (5) but exactly 4.5 in single precision (4).
        {11, 15, 0.4f, 0.3f, 400, 300, {0, 0, 6, 5}, {394, 295, 400, 300}},
        {4, 1, sx16, sy16, 600, 450, {0, 422, 38, 450}, {562, 0, 600, 28}},
        {6, 1, sx16, sy16, 600, 450, {562, 0, 600, 28}, {0, 422, 38, 450}},
        {7, 1, sx16, sy16, 600, 450, {0, 0, 38, 450}, {562, 0, 600, 450}},
        {8, 1, sx16, sy16, 600, 450, {0, 422, 600, 450}, {0, 0, 600, 28}},
        {9, 1, sx16, sy16, 600, 450, {562, 0, 600, 450}, {0, 0, 38, 450}},
        {10, 1, sx16, sy16, 600, 450, {0, 0, 600, 28}, {0, 422, 600, 450}},
    };
    for (const auto& c : cases) {
        // The lookup gives null for a number without a row, so the cases may use existing styles
        // only.
        auto got = FrameRectsFor(*FindTransitionStyle(c.Style), c.N, c.StepX, c.StepY, c.W, c.H);
        SCOPED_TRACE(testing::Message() << "style " << c.Style << " frame " << c.N);
        EXPECT_EQ(got.FrameRect, c.Frame);
        EXPECT_EQ(got.SourceRect, c.Source);
    }
}

TEST(TransitionRects, EveryStyleEndsOnTheWholeAreaAndNeverShrinks) {
    for (const TTransitionStyle& style : kTransitionStyles) {
        if (style.Family == TransitionFamily::Choice) continue;
        for (std::int32_t frames : {10, 55, 220, 1000}) {
            const std::int32_t W = 899, H = 674;
            // The step is a rounded float, so the last frame has to land on exactly 899 x 674
            // despite the error multiplied by the frame count. With 1000 frames the step is below
            // one pixel and neighbouring frames can be equal, hence GE and not GT below.
            const float sx = static_cast<float>(W) / frames, sy = static_cast<float>(H) / frames;
            std::int32_t lastArea = 0;
            for (std::int32_t n = 1; n <= frames; ++n) {
                auto r = FrameRectsFor(style, n, sx, sy, W, H);
                ASSERT_EQ(r.FrameRect.Width(), r.SourceRect.Width());
                ASSERT_EQ(r.FrameRect.Height(), r.SourceRect.Height());
                ASSERT_GE(r.FrameRect.Width() * r.FrameRect.Height(), lastArea);
                lastArea = r.FrameRect.Width() * r.FrameRect.Height();
            }
            EXPECT_EQ(FrameRectsFor(style, frames, sx, sy, W, H).FrameRect, (TRect{0, 0, W, H})) << style.Name;
        }
    }
}

// The dialog's list and the stored setting share these numbers, so today's
// rows stay as they are (a new style is a row after them).
TEST(TransitionStyles, TheRowsKeepTheirNumbersNamesAndFamilies) {
    const char* const families[] = {"Stretch", "Wipe", "Pull"};
    const char* const anchors[] = {"Upper Left", "Lower Left", "Lower Right", "Upper Right",
                                   "Left to Right", "Bottom to Top", "Right to Left", "Top to Bottom"};
    std::vector<std::string> expected = {"None", "Random", "Sequential"};
    // Family outside, anchor inside: the number is 3 + 8 * family + anchor, so "Wipe from Upper
    // Left" is 11 and "Pull from Top to Bottom" is 26. Swapping the loops would renumber the rows.
    for (const char* family : families)
        for (const char* anchor : anchors) expected.push_back(std::string(family) + " from " + anchor);
    // Stops the test before the loop could index past a shorter table, while leaving room for
    // added rows.
    ASSERT_GE(kTransitionStyles.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TTransitionStyle& style = kTransitionStyles[i];
        EXPECT_EQ(style.Number, static_cast<std::int32_t>(i));
        EXPECT_EQ(style.Name, expected[i]);
        // The cast relies on the enum order Choice, Stretch, Wipe, Pull: row 11 gives 1 + 8 / 8 =
        // 2, which is Wipe.
        const TransitionFamily family = i < 3 ? TransitionFamily::Choice : static_cast<TransitionFamily>(1 + (i - 3) / 8);
        EXPECT_EQ(style.Family, family) << style.Name;
    }
    EXPECT_EQ(FirstDrawnStyle(), 3);
    EXPECT_GE(LastDrawnStyle(), 26);
    EXPECT_EQ(FindTransitionStyle(-1), nullptr);
    EXPECT_EQ(FindTransitionStyle(LastDrawnStyle() + 1), nullptr);
}

// The eight anchors serve all three families with the same rectangles.
TEST(TransitionStyles, AnAnchorDrawsTheSameRectanglesInEveryFamily) {
    const float sx = 600.0f / 16, sy = 450.0f / 16;
    for (const TTransitionStyle& style : kTransitionStyles) {
        if (style.Family == TransitionFamily::Choice) continue;
        for (const TTransitionStyle& other : kTransitionStyles) {
            // Rows are paired by the name's tail from " from " on. A drawn style whose name lacks
            // it would make substr throw, so new rows must keep the pattern; the Choice test comes
            // first because those names do not have it.
            if (other.Family == TransitionFamily::Choice || other.Name.substr(other.Name.find(" from ")) !=
                                                                style.Name.substr(style.Name.find(" from ")))
                continue;
            for (std::int32_t n : {1, 3, 16}) {
                const TFrameRects a = FrameRectsFor(style, n, sx, sy, 600, 450);
                const TFrameRects b = FrameRectsFor(other, n, sx, sy, 600, 450);
                EXPECT_EQ(a.FrameRect, b.FrameRect) << style.Name << " / " << other.Name;
                EXPECT_EQ(a.SourceRect, b.SourceRect) << style.Name << " / " << other.Name;
            }
        }
    }
}

// Wipe and Pull take WipeFactor times as many frames; a number without a row
// counts as the nearest row does.
TEST(TransitionStyles, FrameCountsFollowTheFamily) {
    // The calls pass 10 frames and a factor of 4, so styles 11 to 26 expect 40. Negative numbers
    // count as row 0.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 10}, {1, 10}, {2, 10}, {3, 10}, {10, 10}, {11, 40}, {18, 40}, {19, 40}, {26, 40},
        {-1, 10}, {INT_MIN, 10},
    };
    for (const auto& [style, frames] : cases) EXPECT_EQ(FramesFor(style, 10, 4), frames) << style;
    // Compared with the last row's own result, not with a fixed 40, so that a new row of another
    // family does not break the check.
    for (std::int32_t above : {LastDrawnStyle() + 1, INT_MAX})
        EXPECT_EQ(FramesFor(above, 10, 4), FramesFor(LastDrawnStyle(), 10, 4)) << above;
}

}  // namespace
}  // namespace vantorel
