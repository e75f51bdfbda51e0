// The saver window's design, creation, activation and close, and the idle pump.
#include "saver/Scrn.h"

#include <string>

#include "platform/Exceptions.h"
#include "platform/Jpeg.h"
#include "platform/Resources.h"
#include "settings/ColorText.h"
#include "settings/Globals.h"
#include "slideshow/Slides.h"
#include "slideshow/Slideshow.h"

namespace vantorel {

TScrn* Scrn = nullptr;

namespace {

std::unique_ptr<TJPEGImage> BuiltInPicture(std::string_view name) {
    auto bytes = FindResource(name);
    if (bytes.empty()) throw EInvalidGraphic("The picture " + std::string(name) + " is not built in");
    return std::make_unique<TJPEGImage>(bytes);
}

TImage& HiddenPicture(TForm& form, std::string name) {
    TImage& image = form.Add<TImage>(std::move(name));
    image.SetVisible(false);
    return image;
}

TLabel& OverlayLabel(TForm& form, std::string name, std::int32_t left, std::int32_t top) {
    TLabel& label = form.Add<TLabel>(name);
    label.SetVisible(false);
    label.SetFont(TFont{"System", 16, true, clWhite});
    label.SetCaption(name);
    label.SetLeft(left);
    label.SetTop(top);
    return label;
}

}  // namespace

TScrn::TScrn() {
    SetBorderStyle(bsNone);
    SetBounds(294, 176, 420, 263);
    SetColor(clBtnFace);

    for (std::size_t i = 0; i < Images.size(); ++i) {
        TImage& image = HiddenPicture(*this, "Image" + std::to_string(i + 1));
        image.Hint = std::string(kSlideTable[i].Title);
        image.SetPicture(BuiltInPicture(kSlideTable[i].Resource));
        Images[i] = &image;
    }
    SplashImage = &HiddenPicture(*this, "SplashImage");
    SplashImage->SetPicture(BuiltInPicture(kSplashResource));
    HoldingImage = &HiddenPicture(*this, "HoldingImage");
    HPB1 = &Add<TPaintBox>("HPB1");
    HPB1->SetVisible(false);
    TitleLabel = &OverlayLabel(*this, "TitleLabel", 8, 232);
    TimeLabel = &OverlayLabel(*this, "TimeLabel", 336, 232);

    ShowImageTimer = &Add<TTimer>("ShowImageTimer");
    ShowImageTimer->OnTimer = [] { ShowImageTimerTimer(); };
    SplashTimer = &Add<TTimer>("SplashTimer");
    SplashTimer->SetInterval(6000);
    SplashTimer->OnTimer = [] { SplashTimerTimer(); };
    TimeTimer = &Add<TTimer>("TimeTimer");

    OnCreate = [this] { FormCreate(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](TCloseAction& action) { FormClose(action); };
    SetMessageHandler(WM_SLIDESHOW_STEP, [](TMessage&) { SlideshowStep(); });
}

void TScrn::FormCreate() {
    FirstActivation = true;
    SlideshowCreationReset();
}

void TScrn::FormActivate() {
    if (RunTime.TestColourPending) {
        RunTime.TestColourPending = false;
    } else {
        LoadSettings();
    }
    // A colour text that does not convert (only a hand-edited profile holds
    // one) is reported once; the window then goes on with the built-in colour.
    try {
        SetColor(StringToColor(RunTime.ActiveBackColour));
    } catch (const EConvertError& error) {
        if (!colourErrorShown_) {
            colourErrorShown_ = true;
            Application.ShowException(error);
        }
        SetColor(StringToColor(TSaverSettings{}.BackSetup));
    }
    TitleLabel->SetVisible(SaverSettings.TitlSetup);
    if (!FirstActivation) return;
    FirstActivation = false;

    SetTop(0);
    SetLeft(0);
    SetWidth(Screen.Width());
    SetHeight(Screen.Height());
    TitleLabel->SetCaption("");
    TimeLabel->SetTop(Height() - 8 - TimeLabel->Height());
    TimeLabel->SetLeft(Width() - 18 - TimeLabel->Width());
    SlideshowActivationStart();
    LastMouseX = -1;
    LastMouseY = -1;
    Application.OnIdle = PostStepMessage;
    SetTopmost(*this);
    SetScreenSaverRunning(true);
    ShowCursor(false);
    Show();
    SetCapture(*this);
}

void TScrn::FormClose(TCloseAction&) {
    SetScreenSaverRunning(false);
    Application.OnIdle = nullptr;
    ReleaseCapture();
    ShowCursor(true);
}

void PostStepMessage(bool&) {
    if (Scrn && SlideshowStepWanted()) PostMessage(*Scrn, WM_SLIDESHOW_STEP, 0, 0);
}

}  // namespace vantorel
