// Stage layout, transition frames and the sequencer of the slideshow.
#include "slideshow/Slideshow.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/Jpeg.h"
#include "platform/Platform.h"
#include "saver/Scrn.h"
#include "settings/Globals.h"
#include "slideshow/Layout.h"
#include "slideshow/PictureShow.h"
#include "slideshow/Random.h"
#include "slideshow/Slides.h"

namespace vantorel {

// Runs the picture show as a state machine driven by timers and repeated calls to SlideshowStep,
// all sharing the one Slideshow record and the window behind Scrn. InitSlideshow comes first,
// since it lays out the controls and sets the sizes and step count the later calls use. The splash
// and hold timers raise request flags; the next step then takes a folder picture or built-in
// slide, scales it into the holding buffer and fixes the style and step sizes. That step and the
// ones after it advance one frame each, and the last frame starts the hold timer.
TSlideshowState Slideshow;

namespace {

constexpr std::int32_t kWipeFactor = 4;
// The choice rows of the style table, as TransitionSetup holds them.
constexpr std::int32_t kStyleNone = 0, kStyleRandom = 1, kStyleSequential = 2;
// The style constants are also row numbers of the table; reordering its first three rows stops the
// build here instead of changing what a stored setting selects.
static_assert(kTransitionStyles[kStyleNone].Name == "None" && kTransitionStyles[kStyleRandom].Name == "Random" &&
              kTransitionStyles[kStyleSequential].Name == "Sequential");

// Takes a 1-based index. SlideIndex 0, the state before the first slide, must not reach this, as 0
// - 1 becomes a huge array index.
TImage& SlideControl(std::int32_t slideIndex) { return *Scrn->Images[static_cast<std::size_t>(slideIndex - 1)]; }

// The control of the current slide: the folder's picture while the folder
// shows, else the built-in slide's.
TImage& CurrentSlide() { return Scrn->Pictures ? *Scrn->FolderImage : SlideControl(Slideshow.SlideIndex); }

// Decodes the built-in picture of the slide after `slideIndex` ahead, on a
// thread, while no folder shows; not one that is shown (a repaint may draw
// it) or already decoded.
void PrefetchSlideAfter(std::int32_t slideIndex) {
    TScrn& scrn = *Scrn;
    if (!Platform.WorkerThreads || scrn.Pictures) return;
    // Wraps as the sequencer does: 12 leads to slide 1, and the 0 set by InitSlideshow also leads
    // to slide 1.
    TImage& next = SlideControl(slideIndex >= kSlideCount ? 1 : slideIndex + 1);
    const TGraphic* picture = next.Picture();
    if (!picture || next.Visible()) return;
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(picture); jpeg && jpeg->Decoded()) return;
    scrn.NextPicture.Start(*picture);
}

void StopPictureFolder() {
    TScrn& scrn = *Scrn;
    // With Pictures null, CurrentSlide goes back to the built-in controls. SlideIndex may still
    // hold a folder position above 12, so a caller that carries on must reset it, as SlideshowStep
    // and InitSlideshow do.
    scrn.Pictures.reset();
    scrn.PictureTimer->SetEnabled(false);
    scrn.FolderImage->SetVisible(false);
    scrn.FolderImage->SetPicture(nullptr);
}

// The user's folder in place of the built-in pictures, when one is set and
// the picture area has room; the scan starts now, beside the splash.
void StartPictureFolder() {
    StopPictureFolder();
    const auto& s = Slideshow;
    const std::string& folder = SaverSettings.PictureFolder;
    if (folder.empty() || !Platform.Files || s.PictureWidth <= 0 || s.PictureHeight <= 0) return;
    TPictureShowOptions options;
    options.Folder = folder;
    options.Shuffle = SaverSettings.ShuffleSetup;
    options.Width = s.PictureWidth;
    options.Height = s.PictureHeight;
    options.Background = ColorToPixel(Scrn->Color());
    options.Threaded = Platform.WorkerThreads;
    if (options.Threaded) {
        // Each draw gives 30 bits, 0 to 2^30 - 1, so the two halves join into a 60-bit seed
        // without overlapping. RandomState has no lock, and with a seed the threaded show needs no
        // callback into it.
        options.Seed = static_cast<std::uint64_t>(Random(1 << 30)) << 30 | static_cast<std::uint64_t>(Random(1 << 30));
    } else {
        options.Draw = [](std::size_t n) {
            return static_cast<std::size_t>(Random(static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX))));
        };
    }
    options.ReportPrefix = Application.ExeName();
    Scrn->Pictures = std::make_unique<TPictureShow>(*Platform.Files, std::move(options));
}

// The slide drawn scaled into the holding buffer. The buffer is made at the
// first draw, the holding picture control's size: without a fill when the
// draw writes every pixel of it (a picture with pixels and no mask over the
// whole buffer), else white as a new bitmap is. A picture that cannot be
// decoded raises before the buffer is made.
void DrawHoldingBuffer(TScrn& scrn, const TGraphic& picture) {
    TImage& holding = *scrn.HoldingImage;
    const TRect area = Slideshow.PictureRect;
    if (!holding.Picture() && !picture.Empty() && area == TRect{0, 0, holding.Width(), holding.Height()} &&
        !area.IsEmpty() && picture.Pixels().Mask == nullptr)
        holding.SetPicture(TBitmap::ForOverwrite(area.Width(), area.Height()));
    holding.Canvas().StretchDraw(area, picture);
}

}  // namespace

std::uint32_t HoldInterval(std::int32_t timeSetup) {
    // Widened to 64 bits before multiplying, so an extreme setting cannot overflow. A setting of
    // 30 gives 8000 ms; -60 gives -1000, which is raised to 1 ms.
    std::int64_t ms = static_cast<std::int64_t>(timeSetup) * 100 + 5000;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms, 1, std::numeric_limits<std::int32_t>::max()));
}

void SlideshowCreationReset() {
    auto& s = Slideshow;
    s.FrameCounter = 0;
    s.NextRequested = false;
    s.SplashActive = true;
    Scrn->ShowImageTimer->SetInterval(HoldInterval(SaverSettings.TimeSetup));
    // The hold timer stays off during the splash; SplashTimerTimer turns it on.
    Scrn->ShowImageTimer->SetEnabled(false);
}

void SlideshowActivationStart() {
    // No frame advances until SplashTimerTimer or ShowImageTimerTimer sets Running again.
    Slideshow.Running = false;
    InitSlideshow();
}

void InitSlideshow() {
    auto& s = Slideshow;
    const auto& settings = SaverSettings;
    TScrn& scrn = *Scrn;
    // Waits for a decode begun by an earlier run before the settings, controls and folder change
    // beneath it.
    scrn.NextPicture.Await();
    if (!RunTime.TestRun) LoadSettings();
    Randomize();
    scrn.ShowImageTimer->SetInterval(HoldInterval(settings.TimeSetup));

    const std::int32_t screenWidth = Screen.Width(), screenHeight = Screen.Height();
    const TStageLayout layout = ComputeLayout(screenWidth, screenHeight, settings.SizeSetup);
    scrn.SplashImage->SetWidth(517);
    scrn.SplashImage->SetHeight(387);
    scrn.SplashImage->SetTop(layout.SplashTop);
    scrn.SplashImage->SetLeft(layout.SplashLeft);
    scrn.TitleLabel->SetBottom(screenHeight - 8);
    scrn.TitleLabel->SetLeft(8);

    s.PictureWidth = layout.PictureWidth;
    s.PictureHeight = layout.PictureHeight;
    s.PictureTop = layout.PictureTop;
    s.PictureLeft = layout.PictureLeft;
    s.SlideCount = kSlideCount;
    s.SlideIndex = 0;
    // The twelve built-in controls plus the folder's one, so that all share the same place and
    // size whichever source is showing.
    std::array<TImage*, kSlideCount + 1> slides{};
    std::copy(scrn.Images.begin(), scrn.Images.end(), slides.begin());
    slides.back() = scrn.FolderImage;
    for (TImage* image : slides) {
        image->SetVisible(false);
        image->SetTop(s.PictureTop);
        image->SetLeft(s.PictureLeft);
        if (settings.SizeSetup == 10) {
            image->SetAlign(alClient);
        } else {
            image->SetWidth(s.PictureWidth);
            image->SetHeight(s.PictureHeight);
        }
    }
    // At least one frame, and few enough that the wipe count fits 32 bits.
    s.StepCount = std::clamp(settings.StepSetup, 1, std::numeric_limits<std::int32_t>::max() / kWipeFactor);
    for (TControl* control : {static_cast<TControl*>(scrn.HPB1), static_cast<TControl*>(scrn.HoldingImage)}) {
        control->SetWidth(s.PictureWidth);
        control->SetHeight(s.PictureHeight);
        control->SetTop(s.PictureTop);
        control->SetLeft(s.PictureLeft);
    }
    // In the coordinates of the drawing surfaces, whose origin is 0, 0; PictureLeft and PictureTop
    // apply to the controls on the window only.
    s.PictureRect = {0, 0, s.PictureWidth, s.PictureHeight};
    s.LastStyle = LastDrawnStyle();
    s.TransitionStyle = (settings.TransitionSetup == kStyleRandom || settings.TransitionSetup == kStyleSequential)
                            ? FirstDrawnStyle()
                            : settings.TransitionSetup;
    s.ReadyForNext = true;
    s.WipeFactor = kWipeFactor;
    // Must follow the layout above, because the folder show is given PictureWidth and
    // PictureHeight. The prefetch comes after it, since it does nothing while a folder is active.
    StartPictureFolder();
    PrefetchSlideAfter(s.SlideIndex);
}

void DrawTransitionFrame() {
    auto& s = Slideshow;
    // Choice rows and numbers outside the table draw nothing, which also guarantees that the
    // lookup below does not return null.
    if (!IsDrawnStyle(s.TransitionStyle)) return;
    if (s.PictureWidth <= 0 || s.PictureHeight <= 0) return;
    const TTransitionStyle& style = *FindTransitionStyle(s.TransitionStyle);
    const TFrameRects rects = FrameRectsFor(style, s.FrameCounter, s.StepX, s.StepY, s.PictureWidth, s.PictureHeight);
    s.FrameRect = rects.FrameRect;
    TCanvas& surface = Scrn->HPB1->Canvas();
    // Stretch scales the whole picture into the growing rectangle, Wipe uncovers the holding
    // buffer in place, and Pull slides it in. With a width of 800 and 220 frames, frame 110 of a
    // pull from the left fills x 0 to 400 with buffer columns 400 to 800.
    switch (style.Family) {
        case TransitionFamily::Choice:
            break;
        case TransitionFamily::Stretch:
            surface.StretchDraw(s.FrameRect, *CurrentSlide().Picture());
            break;
        case TransitionFamily::Wipe:
            surface.CopyRect(s.FrameRect, Scrn->HoldingImage->Canvas(), s.FrameRect);
            break;
        case TransitionFamily::Pull:
            s.SourceRect = rects.SourceRect;
            surface.CopyRect(s.FrameRect, Scrn->HoldingImage->Canvas(), s.SourceRect);
            break;
    }
}

void SlideshowStep() {
    auto& s = Slideshow;
    TScrn& scrn = *Scrn;
    if (s.SplashActive) {
        scrn.SplashImage->SetVisible(true);
        return;
    }
    scrn.SplashImage->SetVisible(false);

    if (s.NextRequested && s.ReadyForNext) {
        // The folder's next picture, or the built-in set once the folder has none to give.
        std::optional<TPreparedPicture> picture;
        if (scrn.Pictures) {
            switch (scrn.Pictures->State()) {
                case TPictureShow::TState::Pending:
                    scrn.PictureTimer->SetEnabled(true);  // the slide starts once the picture is there
                    // Returns before the flags are cleared, so the request stands and a later step
                    // tries again.
                    return;
                case TPictureShow::TState::Unusable:
                    StopPictureFolder();
                    s.SlideCount = kSlideCount;
                    // The increment below then starts the built-in set at slide 1, however far the
                    // folder had got.
                    s.SlideIndex = 0;
                    break;
                case TPictureShow::TState::Ready: picture = scrn.Pictures->Take(); break;
            }
        }
        s.ReadyForNext = false;
        s.NextRequested = false;
        std::string title;
        if (picture) {
            s.SlideCount = static_cast<std::int32_t>(std::min<std::size_t>(scrn.Pictures->Found(), INT32_MAX));
            // The folder counts from 0 and SlideIndex from 1; both values are capped to fit 32
            // bits.
            s.SlideIndex = static_cast<std::int32_t>(std::min<std::size_t>(picture->Index + 1, INT32_MAX));
            auto bitmap = std::make_unique<TBitmap>();
            bitmap->TakePixels(std::move(picture->Pixels), s.PictureWidth, s.PictureHeight);
            scrn.FolderImage->SetPicture(std::move(bitmap));  // the picture before it goes now
            scrn.Pictures->PrepareNext();
            title = std::move(picture->Title);
        } else {
            if (++s.SlideIndex > s.SlideCount) s.SlideIndex = 1;
            title = SlideControl(s.SlideIndex).Hint;
        }
        scrn.NextPicture.Await();  // the picture decoded ahead is this slide's own
        TImage& slide = CurrentSlide();
        scrn.TitleLabel->SetCaption(std::move(title));
        DrawHoldingBuffer(scrn, *slide.Picture());
        PrefetchSlideAfter(s.SlideIndex);

        const std::int32_t setting = SaverSettings.TransitionSetup;
        // Without a transition the slide control itself is shown. The frame counter still runs
        // through StepCount steps, in which DrawTransitionFrame draws nothing, before the hold
        // begins.
        if (setting == kStyleNone) {
            for (TImage* image : scrn.Images) image->SetVisible(false);
            scrn.FolderImage->SetVisible(false);
            slide.SetVisible(true);
        }
        const std::int32_t first = FirstDrawnStyle();
        // With styles 3 to 26 this is Random(24) + 3, so each drawn style can come up. Sequential
        // adds one per slide, and 27 goes back to 3.
        if (setting == kStyleRandom) s.TransitionStyle = Random(s.LastStyle - first + 1) + first;
        if (setting == kStyleSequential && ++s.TransitionStyle == s.LastStyle + 1) s.TransitionStyle = first;

        const std::int32_t frames = FramesFor(s.TransitionStyle, s.StepCount, s.WipeFactor);
        // The divisor is at least 1 because InitSlideshow clamps StepCount. A height of 600 over
        // 55 frames gives steps of about 10.91; frame positions are computed as counter times
        // step, so rounding does not build up from frame to frame.
        s.StepY = static_cast<float>(static_cast<double>(s.PictureHeight) / frames);
        s.StepX = static_cast<float>(static_cast<double>(s.PictureWidth) / frames);
        s.FrameTotal = frames;
    }
    if (s.FrameCounter < s.FrameTotal && s.Running) {
        ++s.FrameCounter;
        DrawTransitionFrame();
    }
    // Reached in the same step that draws the last frame. Resetting the counter keeps this branch
    // from running again during the hold.
    if (s.FrameCounter == s.FrameTotal) {
        s.Running = false;
        s.FrameCounter = 0;
        s.ReadyForNext = true;
        scrn.ShowImageTimer->SetEnabled(true);
    }
}

void SplashTimerTimer() {
    auto& s = Slideshow;
    s.SplashActive = false;
    Scrn->ShowImageTimer->SetEnabled(true);
    Scrn->SplashTimer->SetEnabled(false);
    // Raises the request directly, so the first slide starts without waiting for a hold interval.
    s.Running = true;
    s.NextRequested = true;
}

void ShowImageTimerTimer() {
    Slideshow.Running = true;
    Slideshow.NextRequested = true;
    // Makes the timer fire once per hold; SlideshowStep enables it again after the last frame, so
    // a slow transition does not shorten the hold.
    Scrn->ShowImageTimer->SetEnabled(false);
}

void PictureTimerTimer() {
    if (!Scrn->Pictures || Scrn->Pictures->State() != TPictureShow::TState::Pending)
        Scrn->PictureTimer->SetEnabled(false);
}

void SlideshowEnd() {
    // StopPictureFolder dereferences Scrn, so closing without a window has to be caught here.
    if (Scrn) StopPictureFolder();
}

bool SlideshowStepWanted() {
    // Follows the branches of SlideshowStep in the same order; a change to the conditions there
    // has to be repeated here, or the show may stall or the loop may spin.
    const auto& s = Slideshow;
    const TScrn& scrn = *Scrn;
    if (s.SplashActive) return !scrn.SplashImage->Visible();
    if (scrn.SplashImage->Visible()) return true;
    if (s.NextRequested && s.ReadyForNext)
        return !scrn.Pictures || scrn.Pictures->State() != TPictureShow::TState::Pending;
    if (s.FrameCounter < s.FrameTotal && s.Running) return true;
    // Before the first slide both counters are 0 and stay equal after the finishing branch, so
    // this asks whether that branch would still change a flag or the timer.
    return s.FrameCounter == s.FrameTotal &&
           (s.Running || s.FrameCounter != 0 || !s.ReadyForNext || !scrn.ShowImageTimer->Enabled());
}

}  // namespace vantorel
