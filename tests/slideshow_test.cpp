// The slideshow engine on the saver window, on the simulated backend: the
// stage after activation, the sequencer on virtual time, and the pixels each
// transition family draws against independent references.
#include <algorithm>
#include <set>
#include <vector>

#include "platform/Colors.h"
#include "platform/Jpeg.h"
#include "slideshow/Layout.h"
#include "slideshow/Slides.h"
#include "slideshow/TransitionStyles.h"
#include "tests/sim_fixture.h"

namespace vantorel {
namespace {

// Drives the slideshow engine in two ways: by calling SlideshowStep directly, or by letting the
// simulated backend run virtual time so that timers and frames come in their real order.
// StartSaver opens the window, SkipSplash or six seconds of virtual time ends the splash, and each
// transition then runs until ReadyForNext is set. Results are read as window pixels and compared
// with the holding buffer, with a bitmap drawn by the test or with a formula. Application, Scrn,
// Slideshow and SaverSettings are globals, so a test that opens several windows resets them
// between rounds, before it writes the next profile.
constexpr TMilliseconds kFrame = 1000 / 60 + 1;  // one display frame, rounded up

// Adds slide stepping and pixel reading to the simulator fixture. Holding and Area take the same
// picture-area coordinates, so a finished transition can be checked by comparing the two at equal
// x and y.
class SlideshowTest : public SimFixture {
protected:
    // Starts the next slide at once and runs its whole transition by steps.
    void RunOneSlide() {
        // Both flags are needed: NextRequested asks for a new slide, and Running lets its frames
        // go on without the hold timer.
        Slideshow.NextRequested = true;
        Slideshow.Running = true;
        // The body must run once before the test, because ReadyForNext is still set from the slide
        // before and a plain while loop would end without a step.
        do SlideshowStep();
        while (!Slideshow.ReadyForNext);
    }
    // Ends the splash without waiting for its timer, after the repaints the
    // activation asked for.
    void SkipSplash() {
        // The pending repaints are handled first, while the splash still counts as active; left in
        // the queue, they could later paint over frames that a test has drawn.
        Application.ProcessMessages();
        Slideshow.SplashActive = false;
        // A timer left running would still fire in a later RunFor and end a splash that is already
        // over.
        Scrn->SplashTimer->SetEnabled(false);
    }
    TPixel Holding(std::int32_t x, std::int32_t y) { return Scrn->HoldingImage->Canvas().Pixel(x, y); }
    // Reads what the window shows, while Holding reads the buffer behind it. At the default size,
    // Area(0, 0) is the window pixel (62, 47).
    TPixel Area(std::int32_t x, std::int32_t y) {
        return FormPixel(Slideshow.PictureLeft + x, Slideshow.PictureTop + y);
    }
    // Compares a picture-area rectangle of the window with a reference pixel function.
    template <class Reference>
    void ExpectArea(const TRect& rect, Reference reference, const char* what) {
        // Samples a grid instead of every pixel. For the 899 x 674 area the steps are 899 / 29 =
        // 31 and 674 / 23 = 29, which gives 29 columns and 24 rows. The lower bound of 1 keeps the
        // loops moving when a rectangle is smaller than the divisor; an empty rectangle compares
        // nothing.
        for (std::int32_t y = rect.Top; y < rect.Bottom; y += std::max(1, rect.Height() / 23)) {
            for (std::int32_t x = rect.Left; x < rect.Right; x += std::max(1, rect.Width() / 29)) {
                // A failed assertion leaves only this helper, at the first wrong pixel; the
                // calling test goes on.
                ASSERT_EQ(Area(x, y), reference(x, y)) << what << " at " << x << "," << y;
            }
        }
    }
};

TEST_F(SlideshowTest, ActivationCoversTheScreenAndLaysOutTheStage) {
    StartSaver();
    const TScrn& s = *Scrn;
    EXPECT_EQ((TRect{s.Left(), s.Top(), s.Left() + s.Width(), s.Top() + s.Height()}), (TRect{0, 0, 1024, 768}));
    EXPECT_EQ(Slideshow.PictureLeft, 62);
    EXPECT_EQ(Slideshow.PictureTop, 47);
    EXPECT_EQ(Slideshow.PictureWidth, 899);
    EXPECT_EQ(Slideshow.PictureHeight, 674);
    // The rectangles hold right and bottom edges, not sizes: 62 + 899 = 961 and 47 + 674 = 721.
    // The panel, the holding image and the slide images must share them, or a slide's own control
    // and the drawn frames would not cover each other.
    EXPECT_EQ(s.HPB1->BoundsRect(), (TRect{62, 47, 961, 721}));
    EXPECT_EQ(s.HoldingImage->BoundsRect(), (TRect{62, 47, 961, 721}));
    EXPECT_EQ(s.Images[11]->BoundsRect(), (TRect{62, 47, 961, 721}));
    EXPECT_EQ(s.SplashImage->BoundsRect(), (TRect{254, 190, 771, 577}));
    EXPECT_EQ(s.TitleLabel->Left(), 8);
    // The labels are checked by their far edges, because their sizes depend on the font: the title
    // ends 8 pixels above the bottom of the window, the clock 18 pixels before its right side.
    EXPECT_EQ(s.TitleLabel->Top() + s.TitleLabel->Height(), 768 - 8);
    EXPECT_EQ(s.TimeLabel->Left() + s.TimeLabel->Width(), 1024 - 18);
    EXPECT_EQ(s.TitleLabel->Caption(), "");
    // The hold timer has its interval from the start but stays off while the splash timer runs.
    EXPECT_FALSE(s.ShowImageTimer->Enabled());
    EXPECT_EQ(s.ShowImageTimer->Interval(), 10000u);
    EXPECT_TRUE(s.SplashTimer->Enabled());
    EXPECT_EQ(Slideshow.TransitionStyle, 3);  // "Random" starts from 3
    EXPECT_EQ(sim.Announcements, std::vector<bool>{true});
    // A count below zero means that the cursor is hidden.
    EXPECT_EQ(sim.CursorCount, -1);
    EXPECT_EQ(sim.Capture, s.Id());
    EXPECT_EQ(sim.TopmostCalls.size(), 1u);
    EXPECT_EQ(s.Color(), 0x00400000);
}

TEST_F(SlideshowTest, SizeTenAlignsTheSlidesToTheWholeWindow) {
    Profile("SizeSetup=10\n");
    StartSaver();
    EXPECT_EQ(Scrn->Images[0]->BoundsRect(), (TRect{0, 0, 1024, 768}));
    EXPECT_EQ(Scrn->HPB1->BoundsRect(), (TRect{0, 0, 1024, 768}));
}

TEST_F(SlideshowTest, TheSplashShowsFromTheFirstStepUntilItsTimer) {
    StartSaver();
    // A short run lets the loop take its first steps and paint, far from the end of the six
    // seconds.
    sim.RunFor(100);
    EXPECT_TRUE(Scrn->SplashImage->Visible());
    const TGraphicPixels splash = Scrn->SplashImage->Picture()->Pixels();
    // The splash picture is drawn unscaled from (254, 190), so the window pixel (354, 390) is
    // column 100 of row 200 in the picture. The row is found through Stride, which need not equal
    // the width.
    EXPECT_EQ(sim.PixelAt(Scrn->Id(), 254 + 100, 190 + 200), splash.Pixels[200 * splash.Stride + 100]);
    EXPECT_EQ(Slideshow.SlideIndex, 0);
    // Together with the 100 ms above this makes 6017 ms: the splash timer fires at 6000, and one
    // more frame leaves room for the step that starts slide 1.
    sim.RunFor(6000 - 100 + kFrame);
    EXPECT_FALSE(Scrn->SplashImage->Visible());
    EXPECT_EQ(Slideshow.SlideIndex, 1);
    EXPECT_EQ(Scrn->TitleLabel->Caption(), "Fractal 7");
}

// The holding buffer is made without a fill at the first slide start: the
// slide drawn over it writes every pixel, so it equals the slide drawn into
// a new (white) bitmap, for every picture area.
TEST_F(SlideshowTest, TheHoldingBufferHoldsTheWholeScaledSlide) {
    for (const char* size : {"SizeSetup=8\n", "SizeSetup=10\n", "SizeSetup=1\n"}) {
        SCOPED_TRACE(size);
        // The window goes with the reset, so Scrn is cleared right after it and the state of the
        // last round is dropped before the next profile is read.
        Application.Reset();
        Scrn = nullptr;
        Slideshow = {};
        SaverSettings = {};
        Profile(size);
        StartSaver();
        sim.RunFor(6000 + 2 * kFrame);
        ASSERT_EQ(Slideshow.SlideIndex, 1);
        const TGraphic* holding = Scrn->HoldingImage->Picture();
        ASSERT_NE(holding, nullptr);
        TBitmap reference(Slideshow.PictureWidth, Slideshow.PictureHeight);
        reference.Canvas().StretchDraw(Slideshow.PictureRect, *Scrn->Images[0]->Picture());
        const TGraphicPixels got = holding->Pixels(), want = reference.Pixels();
        // Equal sizes come first, because the row comparison reads want.Width pixels from both
        // bitmaps.
        ASSERT_EQ(got.Width, want.Width);
        ASSERT_EQ(got.Height, want.Height);
        // Goes row by row since the two bitmaps may have different strides; only the visible
        // pixels of a row count, not what may follow them.
        for (std::int32_t y = 0; y < want.Height; ++y)
            ASSERT_TRUE(std::equal(want.Pixels + y * want.Stride, want.Pixels + y * want.Stride + want.Width,
                                   got.Pixels + y * got.Stride))
                << "row " << y;
    }
}

TEST_F(SlideshowTest, SequentialStartsAtFourAndCyclesThroughAllStylesAndSlides) {
    Profile("TransitionSetup=2\nStepSetup=10\n");
    StartSaver();
    SkipSplash();
    const std::int32_t first = FirstDrawnStyle(), drawn = LastDrawnStyle() - first + 1;
    // Style numbers wrap at k = drawn - 1, so two more slides show that the cycle goes on after
    // it.
    const int slideCount = drawn + 2;  // past the wrap of the styles and of the slides
    std::vector<std::int32_t> styles, slides;
    for (int k = 0; k < slideCount; ++k) {
        RunOneSlide();
        styles.push_back(Slideshow.TransitionStyle);
        slides.push_back(Slideshow.SlideIndex);
        // SlideIndex counts from 1 and the table from 0.
        EXPECT_EQ(Scrn->TitleLabel->Caption(), kSlideTable[static_cast<std::size_t>(Slideshow.SlideIndex - 1)].Title);
    }
    for (int k = 0; k < slideCount; ++k) {
        // The style moves on before a slide is drawn, so slide k = 0 already has first + 1, and k
        // = drawn - 1 comes back to first. The slides start at their first entry instead: k = 11
        // gives 12 and k = 12 gives 1.
        EXPECT_EQ(styles[static_cast<std::size_t>(k)], first + (k + 1) % drawn) << k;
        EXPECT_EQ(slides[static_cast<std::size_t>(k)], k % 12 + 1) << k;
    }
}

TEST_F(SlideshowTest, RandomDrawsEveryStyleWithinRangeAndCountsFramesByFamily) {
    Profile("TransitionSetup=1\nStepSetup=10\n");
    StartSaver();
    SkipSplash();
    std::set<std::int32_t> seen;
    for (int k = 0; k < 300; ++k) {
        Slideshow.NextRequested = Slideshow.Running = true;
        // The first step picks the style and sets FrameTotal, so both can be read only after it.
        SlideshowStep();
        const std::int32_t style = Slideshow.TransitionStyle;
        ASSERT_TRUE(IsDrawnStyle(style)) << style;
        // A stretch takes the set number of steps, here 10; the other drawn families take four
        // times as many.
        EXPECT_EQ(Slideshow.FrameTotal, FindTransitionStyle(style)->Family == TransitionFamily::Stretch ? 10 : 40);
        seen.insert(style);
        while (!Slideshow.ReadyForNext) SlideshowStep();
    }
    // With 300 draws it is very unlikely that an evenly drawn style stays unseen, so a smaller set
    // points to a style that cannot be reached.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(LastDrawnStyle() - FirstDrawnStyle() + 1));
}

TEST_F(SlideshowTest, TheFrameStepsDivideThePictureAreaByTheFrameCount) {
    struct Case {
        const char* Lines;
        std::int32_t FrameTotal;
        float StepX, StepY;
    };
    // The expected steps are the area's size over the frame count. For the first case 899 / 55 =
    // 16.345455 and 674 / 55 = 12.254545; style 19 has 4 * 55 = 220 frames and so a quarter of
    // that. In the last case 7 frames of 101.71429 x 76.285714 cross an area of 712 x 534.
    const Case cases[] = {
        {"TransitionSetup=5\n", 55, 16.345455f, 12.254545f},
        {"TransitionSetup=19\n", 220, 4.0863636f, 3.0636363f},
        {"TransitionSetup=7\nStepSetup=7\nSizeSetup=5\n", 7, 101.71429f, 76.285714f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lines);
        Application.Reset();
        Slideshow = {};
        Scrn = nullptr;
        Profile(c.Lines);
        StartSaver();
        SkipSplash();
        RunOneSlide();
        EXPECT_EQ(Slideshow.FrameTotal, c.FrameTotal);
        // Compares to within a few float units in the last place, which allows for the rounded
        // decimal literals.
        EXPECT_FLOAT_EQ(Slideshow.StepX, c.StepX);
        EXPECT_FLOAT_EQ(Slideshow.StepY, c.StepY);
    }
}

TEST_F(SlideshowTest, EachSaverWindowSeedsItsStylesFromTheMomentItStarts) {
    // A static can be read by the lambda below without a capture, and it stays valid however long
    // the seed source is kept.
    static std::uint64_t moment = 0;
    RandomState.SeedSource = [] { return moment; };
    Profile("TransitionSetup=1\nStepSetup=2\n");
    const auto stylesOfAWindowStartedAt = [this](std::uint64_t at) {
        Application.Reset();
        Slideshow = {};
        SaverState = {};
        Scrn = nullptr;
        // The moment must be set before StartSaver, since the window seeds the generator as it
        // starts.
        moment = at;
        StartSaver();
        SkipSplash();
        // The list begins with the style held before the first slide, then takes one for each of
        // the 20 slides.
        std::vector<std::int32_t> styles{Slideshow.TransitionStyle};
        for (int k = 0; k < 20; ++k) {
            RunOneSlide();
            styles.push_back(Slideshow.TransitionStyle);
        }
        return styles;
    };
    const auto first = stylesOfAWindowStartedAt(1000);
    const auto later = stylesOfAWindowStartedAt(2000);
    // Repeating the first moment after another window has run is what shows the fresh seeding: a
    // generator that merely went on from its last state would give a different list.
    const auto again = stylesOfAWindowStartedAt(1000);
    EXPECT_NE(first, later) << "windows started at different moments draw different styles";
    EXPECT_EQ(first, again) << "each window seeds the generator afresh";
}

TEST_F(SlideshowTest, NoneShowsTheSlidesOwnControlAndCountsStepsWithoutDrawing) {
    Profile("TransitionSetup=0\nStepSetup=10\n");
    StartSaver();
    SkipSplash();
    sim.RunFor(kFrame);
    const TPixel before = Area(450, 300);
    Slideshow.NextRequested = Slideshow.Running = true;
    int steps = 0;
    do {
        SlideshowStep();
        ++steps;
        // No messages are handled inside this loop, so a changed pixel could come only from a step
        // that drew. The slide's control is already made visible, but it reaches the window with
        // the repaint below.
        EXPECT_EQ(Area(450, 300), before) << "nothing drawn by the steps";
    } while (!Slideshow.ReadyForNext);
    // Without drawing, the step count is the set 10, not the 40 of the copying families.
    EXPECT_EQ(steps, 10);
    EXPECT_TRUE(Scrn->Images[0]->Visible());
    Application.ProcessMessages();  // the repaint shows the slide control
    ExpectArea({0, 0, 899, 600}, [&](std::int32_t x, std::int32_t y) { return Holding(x, y); }, "slide 1");
    RunOneSlide();
    // The control of the slide before must be hidden again, or two slide controls would lie over
    // the same area.
    EXPECT_FALSE(Scrn->Images[0]->Visible());
    EXPECT_TRUE(Scrn->Images[1]->Visible());
}

// Every family draws what its reference says, frame by frame, and ends on
// the holding buffer.
TEST_F(SlideshowTest, EachStyleDrawsItsFramesAndEndsOnTheHoldingBuffer) {
    Profile("StepSetup=10\nSizeSetup=5\n");
    StartSaver();
    SkipSplash();
    RunOneSlide();  // slide 1 fills the area, so slide 2 draws over a picture
    for (const TTransitionStyle& row : kTransitionStyles) {
        // Rows of this family are passed over; the references below cover stretching, pulling and
        // copying in place.
        if (row.Family == TransitionFamily::Choice) continue;
        const std::int32_t style = row.Number;
        SCOPED_TRACE(testing::Message() << "style " << style);
        // The setting and the current style are both set, so the slide start keeps to this row
        // instead of going on from the last one.
        SaverSettings.TransitionSetup = style;
        Slideshow.TransitionStyle = style;
        // The whole area is kept, not a grid, because the pixel to look up later depends on where
        // the third frame ends.
        std::vector<TPixel> previous(static_cast<std::size_t>(Slideshow.PictureWidth * Slideshow.PictureHeight));
        for (std::int32_t y = 0; y < Slideshow.PictureHeight; ++y)
            for (std::int32_t x = 0; x < Slideshow.PictureWidth; ++x)
                previous[static_cast<std::size_t>(y * Slideshow.PictureWidth + x)] = Area(x, y);

        Slideshow.NextRequested = Slideshow.Running = true;
        // Before the step, SlideIndex still names the slide shown last, counted from 1, which
        // makes it the index from 0 of the next one: after slide 1 it picks Images[1], after slide
        // 12 it wraps to Images[0].
        const TGraphicPixels slide = Scrn->Images[static_cast<std::size_t>(Slideshow.SlideIndex % 12)]->Picture()->Pixels();
        // At frame 1 FrameTotal still belongs to the slide before; the second condition lets the
        // first step run whatever it says, and that step sets the new total.
        for (std::int32_t frame = 1; frame <= Slideshow.FrameTotal || frame == 1; ++frame) {
            SlideshowStep();
            // Only the third frame and the last are compared. FrameCounter goes back to 0 when the
            // transition ends, which marks the last one.
            if (frame != 3 && Slideshow.FrameCounter != 0) continue;
            const TRect f = Slideshow.FrameRect;
            if (row.Family == TransitionFamily::Stretch) {
                ExpectArea(f, [&](std::int32_t x, std::int32_t y) {
                    // Takes the source pixel under the centre of the target pixel. With 8 source
                    // columns on 4 target columns, x = 0 gives 1 * 8 / 8 = 1 and x = 1 gives 3 * 8
                    // / 8 = 3. The doubled terms keep the half pixel in whole numbers, and 64 bits
                    // keep the product from overflowing.
                    std::int64_t sx = (2LL * (x - f.Left) + 1) * slide.Width / (2LL * f.Width());
                    std::int64_t sy = (2LL * (y - f.Top) + 1) * slide.Height / (2LL * f.Height());
                    return slide.Pixels[sy * slide.Stride + sx];
                }, "stretch frame");
            } else {
                // A pull moves the picture, so its pixels come from another part of the buffer
                // than they land on. The others uncover the picture in place, where source and
                // target are the same rectangle and the offsets below cancel out.
                const TRect src = row.Family == TransitionFamily::Pull ? Slideshow.SourceRect : f;
                ExpectArea(f, [&](std::int32_t x, std::int32_t y) {
                    return Holding(x - f.Left + src.Left, y - f.Top + src.Top);
                }, "copy frame");
            }
            if (frame == 3) {
                // Outside the frame the previous picture stays.
                TRect outside = {f.Right < Slideshow.PictureWidth ? f.Right : 0, f.Bottom < Slideshow.PictureHeight ? f.Bottom : 0, 0, 0};
                outside.Right = outside.Left + 1;
                outside.Bottom = outside.Top + 1;
                // Right and Bottom are exclusive, so the chosen pixel is the first one past the
                // frame: a frame of {0, 0, 214, 534} in an area of 712 x 534 gives (214, 0). A
                // frame that touches both the right and the bottom edge offers no such pixel, and
                // the check is left out.
                if (f.Right < Slideshow.PictureWidth || f.Bottom < Slideshow.PictureHeight) {
                    EXPECT_EQ(Area(outside.Left, outside.Top),
                              previous[static_cast<std::size_t>(outside.Top * Slideshow.PictureWidth + outside.Left)]);
                }
            }
            if (Slideshow.FrameCounter == 0) break;
        }
        ASSERT_TRUE(Slideshow.ReadyForNext);
        ExpectArea(Slideshow.PictureRect, [&](std::int32_t x, std::int32_t y) { return Holding(x, y); }, "end");
    }
}

// With the picture area over the whole screen, every frame paints over the
// title; the frame's present shows the title's glyphs on top of the new
// pixels, and they stay through the hold.
class TitleOverFrames : public SlideshowTest, public testing::WithParamInterface<const char*> {};

TEST_P(TitleOverFrames, StaysOnTopOfTheFramesThatPaintOverIt) {
    const char* style = GetParam();
    Profile(std::string("SizeSetup=10\nTitlSetup=1\nClckSetup=0\nStepSetup=10\nTransitionSetup=") + style + "\n");
    StartSaver();
    // Allows 50 frames after the splash, while the longest of these transitions has 4 * 10 = 40,
    // so the show is in its hold by now. The clock is off because its repaint each second would
    // add presents.
    sim.RunFor(6000 + 50 * kFrame);
    ASSERT_EQ(Slideshow.SlideIndex, 1);
    ASSERT_TRUE(Slideshow.ReadyForNext) << "the first transition has ended";
    const TLabel& title = *Scrn->TitleLabel;
    ASSERT_TRUE(title.Visible());
    const TRect box = title.BoundsRect();
    ASSERT_TRUE(box.Top >= 0 && box.Bottom <= Slideshow.PictureHeight) << "the title lies in the picture area";

    // The reference: the slide as the holding buffer has it, the title's glyphs over it.
    TBitmap expected(box.Width(), box.Height());
    // The picture area starts at (0, 0) of the window here, so the title's box is valid in the
    // holding buffer without a shift.
    expected.Canvas().CopyRect({0, 0, box.Width(), box.Height()}, Scrn->HoldingImage->Canvas(), box);
    // With a clear brush TextOut leaves the pixels between the glyphs as the slide has them.
    expected.Canvas().Brush.Style = TBrushStyle::bsClear;
    expected.Canvas().Font = title.Font();
    expected.Canvas().TextOut(0, 0, title.Caption());
    // An unchanged count over the next three seconds proves that the title seen below was put
    // there by the transition's own presents.
    const std::size_t presents = sim.PresentCount;
    sim.RunFor(3000);
    EXPECT_EQ(sim.PresentCount, presents) << "no repaint in the hold brought the title back";
    int glyphPixels = 0;
    for (std::int32_t y = 0; y < box.Height(); ++y) {
        for (std::int32_t x = 0; x < box.Width(); ++x) {
            const TPixel want = expected.Canvas().Pixel(x, y);
            ASSERT_EQ(sim.PixelAt(Scrn->Id(), box.Left + x, box.Top + y), want) << x << "," << y;
            // Counts the pixels where the title differs from the slide. Without this count an
            // empty caption would pass, since the reference would then be the bare slide.
            if (want != Holding(box.Left + x, box.Top + y)) ++glyphPixels;
        }
    }
    EXPECT_GT(glyphPixels, 20) << "the glyphs show";
}

// One style of each family: Wipe, Stretch, Pull.
INSTANTIATE_TEST_SUITE_P(Families, TitleOverFrames, testing::Values("15", "3", "23"));

TEST_F(SlideshowTest, ARepaintLosesWhatTheTransitionsDrew) {
    Profile("TransitionSetup=15\nStepSetup=10\n");
    StartSaver();
    SkipSplash();
    RunOneSlide();
    // This point is the window pixel (462, 347), inside the rectangle invalidated next; it must
    // show a picture first, or the loss below would prove nothing.
    ASSERT_NE(Area(400, 300), ColorToPixel(0x00400000));
    Scrn->Invalidate({300, 200, 500, 400});
    Application.ProcessMessages();
    // The transition draws onto the window only, and no control holds its pixels, so the repaint
    // can bring back just the form's colour.
    EXPECT_EQ(FormPixel(400, 300), ColorToPixel(0x00400000));
    // The pixel just outside the upper left corner of the repainted rectangle shows that painting
    // is clipped to it.
    EXPECT_EQ(FormPixel(299, 199), Holding(299 - 62, 199 - 47)) << "outside the repaint the picture stays";
}

TEST_F(SlideshowTest, HidingTheSplashRepaintsOverTheFirstFrame) {
    // A 400 x 300 area in the middle lies wholly under the splash picture.
    // No clock or title: their first showing at the splash's end would be a
    // presentation of its own, which moves the first step to the next frame.
    Profile("TransitionSetup=3\nSizeSetup=0\nClckSetup=0\nTitlSetup=0\n");
    StartSaver();
    sim.RunFor(6000 + 1);  // the splash timer has fired; the next step starts slide 1
    ASSERT_EQ(Slideshow.FrameCounter, 1);
    const TRect first = Slideshow.FrameRect;
    ASSERT_FALSE(first.IsEmpty());
    // Frame 1 has been counted, yet its place shows the form's colour: hiding the splash asked for
    // a repaint of that region, which came after the drawing.
    EXPECT_EQ(sim.PixelAt(Scrn->Id(), Slideshow.PictureLeft + first.Left, Slideshow.PictureTop + first.Top),
              ColorToPixel(0x00400000));
    sim.RunFor(2 * kFrame);
    EXPECT_NE(sim.PixelAt(Scrn->Id(), Slideshow.PictureLeft, Slideshow.PictureTop), ColorToPixel(0x00400000));
}

TEST_F(SlideshowTest, FramesComeOnePerDisplayFrameAndHoldsCostNoWork) {
    Profile("TransitionSetup=3\nClckSetup=0\n");  // 55 frames; no clock repainting each second
    StartSaver();
    // 30 * 1000 / 60 is 500 ms, the time of 30 frames; the tolerance covers where the first frame
    // falls.
    sim.RunFor(6000 + 30 * 1000 / 60);
    EXPECT_NEAR(Slideshow.FrameCounter, 30, 2);
    sim.RunFor(30 * 1000 / 60);
    // Another 500 ms makes room for about 60 frames, more than the 55 needed, so the transition
    // has ended and the counter is back at 0.
    EXPECT_EQ(Slideshow.FrameCounter, 0);
    EXPECT_TRUE(Slideshow.ReadyForNext);
    EXPECT_TRUE(Scrn->ShowImageTimer->Enabled());

    const std::size_t presents = sim.PresentCount, sleeps = sim.Sleeps;
    sim.RunFor(3000);
    EXPECT_EQ(sim.PresentCount, presents) << "nothing drawn during the hold";
    // A loop that woke for every display frame would sleep about 180 times in these three seconds.
    EXPECT_LE(sim.Sleeps - sleeps, 4u) << "the loop sleeps through the hold";
}

TEST_F(SlideshowTest, AFirstTransitionOutlastingTheHoldStartsTheNextSlideWaiting) {
    Profile("TransitionSetup=11\nStepSetup=250\nTimeSetup=0\n");  // 1000 frames, 5 s holds
    StartSaver();
    // The 1000 frames take 16666 ms, far more than the 5 s hold; the last 200 ms let the end of
    // the transition and the start of slide 2 happen.
    sim.RunFor(6000 + 1000 * 1000 / 60 + 200);
    EXPECT_EQ(Slideshow.SlideIndex, 2) << "the next slide started at the end of the first transition";
    EXPECT_EQ(Scrn->TitleLabel->Caption(), "Rending");
    EXPECT_FALSE(Slideshow.Running);
    EXPECT_EQ(Slideshow.FrameCounter, 0);
    // About 4.2 s after the transition's end, still inside the hold of 5 s. The next 1.5 s make it
    // 5.7 s, past the timer.
    sim.RunFor(4000);
    EXPECT_EQ(Slideshow.FrameCounter, 0) << "its frames wait for the hold timer";
    sim.RunFor(1500);
    EXPECT_GT(Slideshow.FrameCounter, 0);
    EXPECT_TRUE(Slideshow.Running);
}

// Where worker threads are allowed, the next built-in picture is decoded
// during the slide before it; the show draws exactly the same frames.
TEST_F(SlideshowTest, TheNextBuiltInPictureIsDecodedAheadAndTheFramesStayTheSame) {
    auto decoded = [](std::int32_t slide) {
        // The cast gives null for a picture of another kind, which then counts as not decoded.
        const auto* jpeg = dynamic_cast<const TJPEGImage*>(Scrn->Images[static_cast<std::size_t>(slide - 1)]->Picture());
        return jpeg && jpeg->Decoded();
    };
    // The picture area after each slide of a round and one more, with or without threads.
    auto run = [&](bool threads) {
        // The framework has already called SetUp for this test, so each run closes that fixture
        // before it opens its own, and the second run inherits nothing from the first.
        TearDown();
        SetUp();
        // Must be set after SetUp and before StartSaver, because the first decode begins with the
        // activation.
        Platform.WorkerThreads = threads;
        Profile("StepSetup=4\nSizeSetup=5\nTransitionSetup=2\n");
        StartSaver();
        SkipSplash();
        std::vector<std::vector<TPixel>> ends;
        for (std::int32_t slide = 1; slide <= 13; ++slide) {
            const std::int32_t next = slide % 12 + 1;
            Slideshow.NextRequested = Slideshow.Running = true;
            SlideshowStep();  // the slide start and its first frame
            EXPECT_EQ(Slideshow.SlideIndex, next == 1 ? 12 : next - 1);
            // During slides 1 to 11 the next picture has not been used yet. From slide 12 on the
            // next one is slide 1 or 2, decoded in the first round and kept.
            if (slide < 12) {
                EXPECT_EQ(Scrn->NextPicture.Pending(), threads) << "slide " << slide;
                // Waiting here makes the check below independent of how fast the thread is.
                // Without threads the next picture must still be undecoded at this point.
                Scrn->NextPicture.Await();
                EXPECT_EQ(decoded(next), threads) << "slide " << next << " decoded ahead";
            } else {
                EXPECT_FALSE(Scrn->NextPicture.Pending()) << "decoded pictures are kept: nothing to do";
            }
            while (!Slideshow.ReadyForNext) SlideshowStep();
            Application.ProcessMessages();
            std::vector<TPixel>& area = ends.emplace_back();
            for (std::int32_t y = 0; y < Slideshow.PictureHeight; ++y)
                for (std::int32_t x = 0; x < Slideshow.PictureWidth; ++x) area.push_back(Area(x, y));
        }
        return ends;
    };
    const auto plain = run(false);
    const auto ahead = run(true);
    ASSERT_EQ(plain.size(), ahead.size());
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_TRUE(plain[i] == ahead[i]) << "slide " << i + 1;
}

// A decode still under way when the show starts again or its window goes
// is waited for: the window's pictures never go while a thread reads them.
TEST_F(SlideshowTest, ADecodeAheadEndsBeforeTheShowRestartsOrItsWindowGoes) {
    Platform.WorkerThreads = true;
    Profile("StepSetup=4\nTransitionSetup=11\n");
    StartSaver();
    EXPECT_TRUE(Scrn->NextPicture.Pending()) << "slide 1 decodes during the splash";
    SkipSplash();
    Slideshow.NextRequested = Slideshow.Running = true;
    SlideshowStep();
    EXPECT_EQ(Slideshow.SlideIndex, 1);
    // The first transition is not over and slide 2 may still be decoding; the restart has to wait
    // for it, which is why nothing is pending afterwards.
    SlideshowActivationStart();  // the show starts again at slide 1, which is decoded already
    EXPECT_FALSE(Scrn->NextPicture.Pending());
    Slideshow.NextRequested = Slideshow.Running = true;
    SlideshowStep();
    EXPECT_EQ(Slideshow.SlideIndex, 1);
    EXPECT_FALSE(Scrn->NextPicture.Pending()) << "slide 2 was decoded before the restart";
    while (!Slideshow.ReadyForNext) SlideshowStep();
    Slideshow.NextRequested = Slideshow.Running = true;
    SlideshowStep();
    EXPECT_EQ(Slideshow.SlideIndex, 2);
    EXPECT_TRUE(Scrn->NextPicture.Pending()) << "slide 3 decodes ahead";
    Application.Reset();  // the window and its pictures go while the decode may still run
    Scrn = nullptr;
}

TEST_F(SlideshowTest, HandEditedValuesNeverStopOrBreakTheShow) {
    struct Case {
        const char* Lines;
        std::int32_t StepCount;
    };
    // A step count below 1 becomes 1. The largest one is cut to 2147483647 / 4 = 536870911,
    // because the copying families multiply it by four and 2147483644 still fits in 32 bits. The
    // last three cases leave the steps at their default of 55 and spoil another value.
    const Case cases[] = {
        {"StepSetup=0\nTransitionSetup=11\n", 1},
        {"StepSetup=-5\nTransitionSetup=3\n", 1},
        {"StepSetup=2147483647\nTransitionSetup=20\n", 2147483647 / 4},
        {"SizeSetup=-1000\nTransitionSetup=13\n", 55},
        {"TransitionSetup=27\n", 55},
        {"TimeSetup=-2147483648\nTransitionSetup=5\n", 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lines);
        Application.Reset();
        Slideshow = {};
        SaverSettings = {};
        Profile(c.Lines);
        StartSaver();
        sim.RunFor(6000 + 20 * kFrame);
        EXPECT_EQ(Slideshow.StepCount, c.StepCount);
        EXPECT_GE(Slideshow.SlideIndex, 1);
        EXPECT_GT(Slideshow.FrameTotal, 0);
    }
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(SlideshowTest, AColourTextThatDoesNotConvertIsReportedOnceAndTheShowGoesOn) {
    Profile("BackSetup=navy\n");
    // The box shows over the screen covered in the built-in colour, the cursor hidden.
    struct {
        bool Seen = false;
        TRect Bounds;
        bool Visible = false;
        int Cursor = 0;
        std::vector<TPixel> Corners;
    } atBox;
    boxes.While = [&] {
        const sim::SimWindow* window = sim.Window(Scrn->Id());
        // A failure here leaves only the callback, with Seen still false; the assertion after
        // StartSaver then stops the test.
        ASSERT_NE(window, nullptr);
        atBox.Seen = true;
        atBox.Bounds = window->Bounds;
        atBox.Visible = window->Visible;
        atBox.Cursor = sim.CursorCount;
        for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 384}})
            atBox.Corners.push_back(sim.PixelAt(Scrn->Id(), x, y));
    };
    StartSaver();
    ASSERT_TRUE(atBox.Seen);
    EXPECT_EQ(atBox.Bounds, (TRect{0, 0, 1024, 768}));
    EXPECT_TRUE(atBox.Visible);
    EXPECT_LT(atBox.Cursor, 0) << "the cursor shows beside the box";
    // The colour value has blue in its high byte and the pixel has it in the low one, so
    // 0x00400000 shows as 0x000040. The five points are the four corners and the middle.
    EXPECT_EQ(atBox.Corners, std::vector<TPixel>(5, 0x000040)) << "the screen is not covered in $00400000";
    EXPECT_EQ(sim.Capture, Scrn->Id()) << "no capture after the box";
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, "'navy' is not a valid integer value.");
    EXPECT_EQ(Scrn->Color(), 0x00400000);
    EXPECT_EQ(Scrn->Width(), 1024);
    sim.RunFor(6500);
    EXPECT_EQ(Slideshow.SlideIndex, 1);
    Scrn->FormActivate();  // a later activation does not report again
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

}  // namespace
}  // namespace vantorel
