// Canvas forms on the simulated backend: repaint order, paint-box drawing and
// its loss on repaint, label sizing and invalidation, visibility and bounds
// changes, dirty-rectangle presentation, pointer routing, window services.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/Platform.h"
#include "platform/sim/SimBackend.h"
#include "platform/sim/SimFont.h"
#include "platform/sim/SimMessageBoxes.h"
#include "tests/counting_font.h"

// Counts allocations, so that a test can show that a frame makes none.
namespace {
std::atomic<long> allocations{0};
}
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vantorel {

void PrintTo(const TRect& r, std::ostream* os) {
    *os << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}

namespace {

constexpr TPixel kBlue = 0x0000FF, kRed = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF, kYellow = 0xFFFF00;

// A one-colour bitmap of the given size.
std::unique_ptr<TBitmap> Solid(std::int32_t width, std::int32_t height, TColor color) {
    auto bitmap = std::make_unique<TBitmap>(width, height);
    bitmap->Canvas().Brush.Color = color;
    bitmap->Canvas().FillRect({0, 0, width, height});
    return bitmap;
}

// A picture that is not a bitmap.
class Plain final : public TGraphic {
public:
    std::int32_t Width() const override { return 1; }
    std::int32_t Height() const override { return 1; }
    TGraphicPixels Pixels() const override { return {&pixel_, 1, 1, 1, nullptr, 0}; }

private:
    TPixel pixel_ = 0x123456;
};

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform.Backend = &sim;
        Platform.MessageBoxes = &boxes;
        Platform.Fonts = &font;
        Application.Reset();
        Application.CreateForm(form);
        form->SetBounds(0, 0, 40, 30);
        form->SetColor(clBlue);
    }
    void TearDown() override {
        Application.Reset();
        Platform.Backend = nullptr;
        Platform.MessageBoxes = nullptr;
        Platform.Fonts = nullptr;
    }
    TPixel At(std::int32_t x, std::int32_t y) const { return sim.PixelAt(form->Id(), x, y); }
    // Shows the form and serves the first repaint; the records start afresh.
    void ShowSettled() {
        form->Show();
        sim.RunFor(0);
        sim.Presents.clear();
    }
    std::vector<TRect> LastPresentRects() const {
        return sim.Presents.empty() ? std::vector<TRect>{} : sim.Presents.back().Rects;
    }
    TLabel& NewLabel(std::int32_t left, std::int32_t top, std::int32_t height, const std::string& caption) {
        TLabel& label = form->Add<TLabel>();
        TFont f;
        f.Name = "System";
        f.Height = height;
        f.Bold = true;
        f.Color = clWhite;
        label.SetFont(f);
        label.SetLeft(left);
        label.SetTop(top);
        label.SetCaption(caption);
        return label;
    }

    sim::SimBackend sim{{800, 600}};
    sim::SimMessageBoxes boxes;
    TCountingFont font;
    TForm* form = nullptr;
};

TEST_F(FormsTest, RepaintPaintsBackgroundThenPicturesInCreationOrderThenLabels) {
    // The label is made first but still paints over the pictures.
    NewLabel(12, 12, 8, "AB");
    TImage& a = form->Add<TImage>();
    a.SetBounds(0, 0, 20, 20);
    a.SetPicture(Solid(3, 3, clLime));
    TImage& b = form->Add<TImage>();
    b.SetBounds(10, 10, 20, 20);
    b.SetPicture(Solid(2, 2, clRed));
    TPaintBox& box = form->Add<TPaintBox>();
    box.SetBounds(0, 0, 40, 30);
    ShowSettled();
    EXPECT_EQ(At(35, 25), kBlue);   // background
    EXPECT_EQ(At(5, 5), kGreen);    // first picture
    EXPECT_EQ(At(15, 15), kRed);    // second picture over the first
    EXPECT_EQ(At(13, 13), kWhite);  // a glyph of the label over both
    EXPECT_EQ(At(12, 12), kRed);    // transparent label: the picture shows around the glyph
    EXPECT_EQ(At(15, 13), kRed);    // between the two glyphs
}

TEST_F(FormsTest, SystemColourIsResolvedForTheBackground) {
    form->SetColor(clBtnFace);
    ShowSettled();
    EXPECT_EQ(At(0, 0), ColorToPixel(clBtnFace));
    EXPECT_EQ(At(39, 29), 0xD4D0C8u);
}

TEST_F(FormsTest, PaintBoxDrawsAtOnceClippedAndIsLostOnRepaint) {
    TPaintBox& box = form->Add<TPaintBox>();
    box.SetBounds(5, 5, 10, 10);
    box.SetVisible(false);  // hidden as a control, still draws
    ShowSettled();
    box.Canvas().Brush.Color = clYellow;
    box.Canvas().FillRect({-5, -5, 100, 100});
    EXPECT_EQ(form->Pixels().Row(5)[5], kYellow);  // written at once
    EXPECT_EQ(At(5, 5), kBlue);                    // shown at the next turn
    sim.RunFor(0);
    EXPECT_EQ(LastPresentRects(), (std::vector<TRect>{{5, 5, 15, 15}}));
    EXPECT_EQ(At(5, 5), kYellow);
    EXPECT_EQ(At(14, 14), kYellow);
    EXPECT_EQ(At(4, 4), kBlue);
    EXPECT_EQ(At(15, 15), kBlue);

    box.Canvas().FillRect({0, 0, 1, 1});  // origin at the box's top left
    sim.RunFor(0);
    EXPECT_EQ(LastPresentRects(), (std::vector<TRect>{{5, 5, 6, 6}}));

    sim.Expose(form->Id(), {0, 0, 10, 10});  // repaint: the drawing is lost there only
    sim.RunFor(0);
    EXPECT_EQ(At(5, 5), kBlue);
    EXPECT_EQ(At(12, 12), kYellow);
}

struct LabelCase {
    const char* Caption;
    std::int32_t Width;
};

TEST_F(FormsTest, LabelSizesToItsTextAndKeepsItsLeftEdge) {
    // Cells of the simulated font: height 10 gives 5 pixels a character.
    const std::vector<LabelCase> cases = {{"", 5}, {"a", 5}, {"abcd", 20}, {"Fractal 7", 45}};
    TLabel& label = NewLabel(3, 4, 10, "xyz");
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        label.SetCaption(c.Caption);
        EXPECT_EQ(label.Left(), 3);
        EXPECT_EQ(label.Top(), 4);
        EXPECT_EQ(label.Width(), c.Width);
        EXPECT_EQ(label.Height(), 10);
    }
}

// Steps on a label, done once where each one repaints at once (the label
// shown on a shown form) and once where the size may wait (a hidden label, a
// form about to repaint whole).
struct LateLabelCase {
    const char* What;
    std::vector<std::function<void(TLabel&)>> Steps;
    bool MeasuredEarly = false;  // a right or bottom edge counts from the text before a change
};

TEST_F(FormsTest, LabelMeasuredLateHasTheBoundsAndPixelsItWouldHaveHadAtOnce) {
    auto caption = [](const char* text) { return [text](TLabel& l) { l.SetCaption(text); }; };
    auto left = [](std::int32_t v) { return [v](TLabel& l) { l.SetLeft(v); }; };
    auto top = [](std::int32_t v) { return [v](TLabel& l) { l.SetTop(v); }; };
    auto right = [](std::int32_t v) { return [v](TLabel& l) { l.SetRight(v); }; };
    auto bottom = [](std::int32_t v) { return [v](TLabel& l) { l.SetBottom(v); }; };
    auto height = [](std::int32_t v) {
        return [v](TLabel& l) {
            TFont f = l.Font();
            f.Height = v;
            l.SetFont(f);
        };
    };
    const std::vector<LateLabelCase> cases = {
        {"text, then corner", {height(10), caption("abcd"), left(3), top(4)}},
        {"right and bottom edges", {height(8), caption("abc"), right(30), bottom(25)}},
        {"edges found with the text of the moment",
         {height(6), caption("TimeLabel"), bottom(28), right(38), caption("1:05")}, true},
        {"a left edge keeps a bottom edge", {height(10), bottom(20), left(8)}},
        {"a top edge keeps a right edge", {height(10), caption("ab"), right(20), top(2)}},
        {"an empty text measures one blank", {height(10), caption("x"), caption(""), bottom(30), right(40)}},
        {"a new font after the edges", {caption("abc"), right(35), bottom(29), height(12)}, true},
    };
    TForm* eager = nullptr;
    for (const LateLabelCase& c : cases) {
        SCOPED_TRACE(c.What);
        for (const bool hiddenLabel : {true, false}) {
            SCOPED_TRACE(hiddenLabel ? "a hidden label" : "a form about to repaint whole");
            Application.Reset();
            Application.CreateForm(form);
            form->SetBounds(0, 0, 40, 30);
            form->SetColor(clBlue);
            Application.CreateForm(eager);
            eager->SetBounds(0, 0, 40, 30);
            eager->SetColor(clBlue);
            eager->Show();
            sim.RunFor(0);
            TLabel& now = eager->Add<TLabel>();
            for (const auto& step : c.Steps) {
                step(now);
                sim.RunFor(0);  // each step repaints before the next
            }
            TLabel& late = form->Add<TLabel>();
            if (hiddenLabel) {
                late.SetVisible(false);
            } else {
                form->Show();  // marked for repainting whole, not yet served
            }
            const int calls = font.Calls();
            for (const auto& step : c.Steps) step(late);
            EXPECT_EQ(font.Calls() > calls, c.MeasuredEarly) << "measured before the bounds are read";
            EXPECT_EQ(late.BoundsRect(), now.BoundsRect());
            EXPECT_GT(font.Calls(), calls) << "measured when read";
            late.SetVisible(true);
            form->Show();
            sim.RunFor(0);
            for (std::int32_t y = 0; y < 30; ++y)
                for (std::int32_t x = 0; x < 40; ++x)
                    ASSERT_EQ(sim.PixelAt(form->Id(), x, y), sim.PixelAt(eager->Id(), x, y)) << x << "," << y;
        }
    }
}

TEST_F(FormsTest, LabelTextChangeRepaintsTheOldAndNewBox) {
    TLabel& label = NewLabel(3, 4, 10, "abc");
    ShowSettled();
    label.SetCaption("a");  // shrinks: the old box covers the new
    sim.RunFor(0);
    EXPECT_EQ(LastPresentRects(), (std::vector<TRect>{{3, 4, 18, 14}}));
    EXPECT_EQ(At(4 + 5, 6), kBlue);  // the old second glyph is gone
    label.SetCaption("b");           // same size, new glyphs
    sim.RunFor(0);
    EXPECT_EQ(LastPresentRects(), (std::vector<TRect>{{3, 4, 8, 14}}));
    label.SetCaption("b");  // no change, no repaint
    const std::size_t presents = sim.PresentCount;
    sim.RunFor(0);
    EXPECT_EQ(sim.PresentCount, presents);
}

TEST_F(FormsTest, VisibilityAndBoundsChangesRepaintOnlyTheAreasConcerned) {
    TImage& image = form->Add<TImage>();
    image.SetBounds(2, 3, 6, 4);
    image.SetPicture(Solid(1, 1, clRed));
    ShowSettled();
    EXPECT_EQ(At(2, 3), kRed);

    image.SetVisible(false);
    sim.RunFor(0);
    EXPECT_EQ(LastPresentRects(), (std::vector<TRect>{{2, 3, 8, 7}}));
    EXPECT_EQ(At(2, 3), kBlue);

    image.SetVisible(false);  // unchanged: nothing to do
    const std::size_t presents = sim.PresentCount;
    sim.RunFor(0);
    EXPECT_EQ(sim.PresentCount, presents);

    image.SetVisible(true);
    image.SetLeft(30);  // old and new area
    sim.RunFor(0);
    EXPECT_EQ(LastPresentRects(), (std::vector<TRect>{{2, 3, 8, 7}, {30, 3, 36, 7}}));
    EXPECT_EQ(At(2, 3), kBlue);
    EXPECT_EQ(At(30, 3), kRed);

    image.SetLeft(12);  // a visible control moved on its own: both areas again
    sim.RunFor(0);
    EXPECT_EQ(LastPresentRects(), (std::vector<TRect>{{30, 3, 36, 7}, {12, 3, 18, 7}}));
    EXPECT_EQ(At(30, 3), kBlue);
    EXPECT_EQ(At(35, 6), kBlue);
    EXPECT_EQ(At(12, 3), kRed);
    image.SetTop(20);
    sim.RunFor(0);
    EXPECT_EQ(At(12, 3), kBlue);
    EXPECT_EQ(At(12, 20), kRed);
}

TEST_F(FormsTest, ImagePictureIsDrawnScaledToItsBounds) {
    TImage& image = form->Add<TImage>();
    image.SetBounds(0, 0, 4, 4);
    TCanvas& canvas = image.Canvas();  // a bitmap of the control's size now
    image.SetBounds(0, 0, 8, 8);       // the bitmap keeps its size
    ASSERT_EQ(image.Picture()->Width(), 4);
    ASSERT_EQ(image.Picture()->Height(), 4);
    canvas.Brush.Color = clRed;
    canvas.FillRect({0, 0, 2, 4});
    canvas.Brush.Color = clLime;
    canvas.FillRect({2, 0, 4, 4});
    ShowSettled();
    EXPECT_EQ(At(3, 7), kRed);
    EXPECT_EQ(At(4, 0), kGreen);
    EXPECT_EQ(At(8, 0), kBlue);

    canvas.Brush.Color = clYellow;  // drawing on a shown picture repaints it
    canvas.FillRect({0, 0, 4, 4});
    sim.RunFor(0);
    EXPECT_EQ(At(7, 7), kYellow);

    TImage& plain = form->Add<TImage>();
    plain.SetPicture(std::make_unique<Plain>());
    EXPECT_THROW(plain.Canvas(), Exception);
}

TEST_F(FormsTest, ClientAlignedImageFollowsTheForm) {
    TImage& image = form->Add<TImage>();
    image.SetBounds(5, 5, 2, 2);
    image.SetPicture(Solid(1, 1, clRed));
    image.SetAlign(alClient);
    ShowSettled();
    form->SetBounds(0, 0, 50, 20);
    sim.RunFor(0);
    EXPECT_EQ(image.BoundsRect(), (TRect{0, 0, 50, 20}));
    const std::vector<TPixel> pixels = sim.WindowPixels(form->Id());
    ASSERT_EQ(pixels.size(), 50u * 20u);
    for (TPixel p : pixels) ASSERT_EQ(p, kRed);
    EXPECT_EQ(sim.Window(form->Id())->Bounds, (TRect{0, 0, 50, 20}));
}

struct PointerCase {
    const char* Name;
    bool Capture;
    bool OverControl;
    bool ControlVisible;
    bool Reaches;
};

// Without the capture a visible control under the pointer takes the event.
TEST_F(FormsTest, PointerEventsOverControlsReachTheFormOnlyWithTheCapture) {
    const std::vector<PointerCase> cases = {
        {"free area", false, false, true, true},
        {"over a visible control", false, true, true, false},
        {"over a hidden control", false, true, false, true},
        {"captured, over a visible control", true, true, true, true},
    };
    TLabel& label = NewLabel(0, 0, 10, "abc");
    ShowSettled();
    int downs = 0, moves = 0;
    form->OnMouseDown = [&](TMouseButton, TShiftState, std::int32_t, std::int32_t) { ++downs; };
    form->OnMouseMove = [&](TShiftState, std::int32_t, std::int32_t) { ++moves; };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        downs = moves = 0;
        label.SetVisible(c.ControlVisible);
        if (c.Capture) SetCapture(*form);
        const std::int32_t x = c.OverControl ? 2 : 30;
        sim.MouseDown(form->Id(), mbLeft, ssLeft, x, 2);
        sim.MouseMove(form->Id(), 0, x, 3);
        sim.RunFor(0);
        EXPECT_EQ(downs, c.Reaches ? 1 : 0);
        EXPECT_EQ(moves, c.Reaches ? 1 : 0);
        if (c.Capture) ReleaseCapture();
    }
}

TEST_F(FormsTest, WindowServicesReachTheBackend) {
    EXPECT_EQ(Screen.Width(), 800);
    EXPECT_EQ(Screen.Height(), 600);
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(ShowCursor(true), 0);
    SetTopmost(*form);
    SetScreenSaverRunning(true);
    SetCapture(*form);
    EXPECT_EQ(sim.Capture, form->Id());
    ReleaseCapture();
    SetScreenSaverRunning(false);
    EXPECT_EQ(sim.Capture, 0u);
    EXPECT_EQ(sim.TopmostCalls, (std::vector<TWindowId>{form->Id()}));
    EXPECT_TRUE(sim.Window(form->Id())->Topmost);
    EXPECT_EQ(sim.Announcements, (std::vector<bool>{true, false}));
    const TWindowId id = form->Id();
    Application.DestroyForm(*form);
    EXPECT_EQ(sim.Window(id), nullptr);
}

struct WindowFailureCase {
    const char* Name;
    std::string sim::SimBackend::*Failure;
};

// A window or its pixel memory that the system cannot make: the error says
// so, and the form stays hidden without a window until a later showing works.
TEST_F(FormsTest, AWindowThatCannotBeMadeRaisesAndLeavesNoWindow) {
    const std::vector<WindowFailureCase> cases = {
        {"window refused", &sim::SimBackend::WindowFailure},
        {"pixel memory refused", &sim::SimBackend::SurfaceFailure},
    };
    for (const WindowFailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Application.Reset();
        sim.ProvideSurfaces = true;
        Application.CreateForm(form);
        form->SetBounds(0, 0, 40, 30);
        form->SetColor(clBlue);
        const std::size_t created = sim.WindowsCreated, destroyed = sim.WindowsDestroyed;
        sim.*c.Failure = "No room for the window";
        try {
            form->Show();
            ADD_FAILURE() << "the showing went on without a window";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), "No room for the window");
        }
        EXPECT_FALSE(form->Visible());
        EXPECT_EQ(sim.Window(form->Id()), nullptr);
        EXPECT_EQ(sim.WindowsCreated - created, sim.WindowsDestroyed - destroyed);
        sim.RunFor(0);
        EXPECT_EQ(sim.PresentCount, 0u);

        sim.*c.Failure = "";
        form->Show();
        sim.RunFor(0);
        ASSERT_NE(sim.Window(form->Id()), nullptr);
        EXPECT_EQ(At(39, 29), kBlue);
        sim.PresentCount = 0;
    }
}

// With memory of the window's own (rows longer than the window), the form
// draws straight into it, keeps what was drawn before the window existed, and
// takes its pixels back when the window or the backend goes.
TEST_F(FormsTest, TheFormDrawsIntoTheWindowsOwnMemory) {
    sim.ProvideSurfaces = true;
    TPaintBox& box = form->Add<TPaintBox>();
    box.SetBounds(0, 0, 40, 30);
    box.Canvas().Brush.Color = clRed;
    box.Canvas().FillRect({0, 0, 4, 4});  // before the window: in the form's own memory
    EXPECT_EQ(form->Pixels().Row(3)[3], kRed);
    form->Handle();
    const sim::SimWindow* window = sim.Window(form->Id());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(form->Pixels().Pixels, window->Memory.data());
    EXPECT_EQ(form->Pixels().Stride, 43);
    EXPECT_EQ(form->Pixels().Row(3)[3], kRed);  // carried over

    ShowSettled();
    box.Canvas().Brush.Color = clLime;
    box.Canvas().FillRect({10, 20, 12, 22});
    EXPECT_EQ(window->Memory[21 * 43 + 11], kGreen);
    sim.RunFor(0);
    EXPECT_EQ(At(11, 21), kGreen);
    EXPECT_EQ(At(0, 0), kBlue);
    EXPECT_EQ(At(39, 29), kBlue);

    form->SetBounds(0, 0, 50, 20);  // a new size: new memory, repainted whole
    sim.RunFor(0);
    EXPECT_EQ(form->Pixels().Pixels, sim.Window(form->Id())->Memory.data());
    EXPECT_EQ(form->Pixels().Stride, 53);
    EXPECT_EQ(At(49, 19), kBlue);

    box.Canvas().FillRect({1, 1, 2, 2});
    {
        sim::SimBackend other;  // the window's backend goes away before the form
        Platform.Backend = &other;
    }
    Platform.Backend = &sim;
    Application.BackendClosing(sim);
    EXPECT_NE(form->Pixels().Pixels, sim.Window(form->Id())->Memory.data());
    EXPECT_EQ(form->Pixels().Stride, 50);
    EXPECT_EQ(form->Pixels().Row(1)[1], kGreen);
    EXPECT_EQ(form->Pixels().Row(19)[49], kBlue);
}

struct RectListCase {
    const char* Name;
    std::vector<TRect> Added;
    std::vector<TRect> Held;
};

TEST(RectListTest, CollectsWithoutAllocating) {
    std::vector<TRect> nine;
    for (int i = 0; i < 9; ++i) nine.push_back({i * 10, 0, i * 10 + 5, 5});
    std::vector<TRect> nineHeld(nine.begin(), nine.begin() + 8);
    nineHeld[7] = {70, 0, 85, 5};  // the ninth merged with its nearest neighbour
    const std::vector<RectListCase> cases = {
        {"empty ones are dropped", {{0, 0, 0, 5}, {3, 3, 1, 1}}, {}},
        {"inside one held", {{0, 0, 10, 10}, {2, 2, 5, 5}}, {{0, 0, 10, 10}}},
        {"holding earlier ones", {{2, 2, 5, 5}, {6, 6, 7, 7}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
        {"apart", {{0, 0, 1, 1}, {5, 5, 6, 6}}, {{0, 0, 1, 1}, {5, 5, 6, 6}}},
        {"full list merges", nine, nineHeld},
    };
    for (const RectListCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRectList list;
        for (const TRect& r : c.Added) list.Add(r);
        EXPECT_EQ(std::vector<TRect>(list.begin(), list.end()), c.Held);
    }
}

// After a warm-up, a frame (a step drawing through the paint box, its
// presentation, a timer tick, the idle call) allocates nothing.
// Two window memories drawn into by turns show, frame for frame, what one
// memory shows: every kind of drawing (whole, over what is there, copying
// within the window, labels on top, repaints) finds the pixels it draws over
// up to date, and no memory is drawn into before the present from it is read.
TEST(FormMemories, TwoMemoriesShowWhatOneShows) {
    auto run = [](bool two) {
        sim::SimBackend sim{{800, 600}};
        TSimFont font;
        Platform.Backend = &sim;
        Platform.Fonts = &font;
        Application.Reset();
        sim.ProvideSecondSurfaces = two;
        TForm* form = nullptr;
        Application.CreateForm(form);
        form->SetBounds(0, 0, 60, 40);
        form->SetColor(clBlue);
        TPaintBox& box = form->Add<TPaintBox>();
        box.SetBounds(5, 5, 50, 30);
        TLabel& label = form->Add<TLabel>();
        TFont f;
        f.Name = "System";
        f.Height = 8;
        f.Color = clWhite;
        label.SetFont(f);
        label.SetLeft(20);
        label.SetTop(12);
        label.SetCaption("Ab");
        TCanvas& c = box.Canvas();
        const std::vector<std::function<void()>> frames = {
            [] {},
            [&] { c.Brush.Color = clRed; c.FillRect({0, 0, 30, 20}); },
            [&] { c.Brush.Color = clLime; c.FillRect({2, 2, 6, 6}); },
            [&] { c.Brush.Style = TBrushStyle::bsClear; c.Font = f; c.TextOut(1, 1, "xy"); },
            [&] { c.CopyRect({20, 10, 50, 30}, c, {0, 0, 30, 20}); },
            [&] { c.CopyRect({0, 20, 10, 30}, c, {0, 0, 20, 20}); },
            [&] { form->Invalidate({0, 0, 12, 12}); },
            [&] { label.SetCaption("Cde"); },
            [&] { c.Brush.Style = TBrushStyle::bsSolid; c.Brush.Color = clYellow; c.FillRect({40, 0, 50, 5}); },
            [] {},
            [&] { c.Brush.Color = clRed; c.FillRect({0, 0, 50, 30}); c.Brush.Color = clBlack; c.FillRect({10, 10, 11, 11}); },
            [&] { c.CopyRect({25, 0, 50, 15}, c, {0, 0, 50, 30}); },
        };
        std::vector<std::vector<TPixel>> shown;
        form->Show();
        for (const auto& frame : frames) {
            frame();
            sim.RunFor(20);
            shown.push_back(sim.WindowPixels(form->Id()));
        }
        const TSurface pixels = form->Pixels();
        std::vector<TPixel> own;
        for (std::int32_t y = 0; y < pixels.Height; ++y) own.insert(own.end(), pixels.Row(y), pixels.Row(y) + pixels.Width);
        shown.push_back(own);
        EXPECT_EQ(sim.DrawsBeforeWait, 0u) << (two ? "two memories" : "one memory");
        EXPECT_GT(sim.DrawWaits, 0u);
        Application.Reset();
        Platform = TPlatform{};
        return shown;
    };
    const auto one = run(false), two = run(true);
    ASSERT_EQ(one.size(), two.size());
    for (std::size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(one[i] == two[i]) << "frame " << i;
}

// Frames drawn by a step each, with one or two window memories.
void ExpectFramesAllocateNothing(sim::SimBackend& sim, TForm* form, bool two) {
    SCOPED_TRACE(two ? "two memories" : "one memory");
    sim.ProvideSecondSurfaces = two;
    sim.RecordPresents = false;
    TPaintBox& box = form->Add<TPaintBox>();
    box.SetBounds(0, 0, 40, 30);
    TTimer& timer = form->Add<TTimer>();
    timer.SetInterval(50);
    int ticks = 0, steps = 0;
    timer.OnTimer = [&] { ++ticks; };
    form->SetMessageHandler(WM_USER + 1, [&](TMessage&) {
        box.Canvas().Brush.Color = (++steps % 2) ? clRed : clLime;
        box.Canvas().FillRect({0, 0, 40, 30});
    });
    TForm* target = form;
    Application.OnIdle = [target](bool&) { PostMessage(*target, WM_USER + 1); };
    form->Show();
    sim.RunFor(500);
    const long before = allocations.load();
    const int stepsBefore = steps;
    sim.RunFor(1000);
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_EQ(steps - stepsBefore, 60);
    EXPECT_GT(ticks, 0);
}

TEST_F(FormsTest, AFrameAllocatesNothing) { ExpectFramesAllocateNothing(sim, form, false); }
TEST_F(FormsTest, AFrameAllocatesNothingWithTwoMemories) { ExpectFramesAllocateNothing(sim, form, true); }

}  // namespace
}  // namespace vantorel
