// The saver window's design, creation, activation and close, the idle pump,
// the input watch with its close attempt, and the clock and title overlay.
#include "saver/Scrn.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "platform/Exceptions.h"
#include "platform/Jpeg.h"
#include "platform/Platform.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/TimeText.h"
#include "settings/ColorText.h"
#include "settings/Globals.h"
#include "startup/Startup.h"
#include "slideshow/PictureShow.h"
#include "slideshow/Slides.h"
#include "slideshow/Slideshow.h"

namespace vantorel {

TScrn* Scrn = nullptr;
TSaverState SaverState;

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
    FolderImage = &HiddenPicture(*this, "FolderImage");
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
    TimeTimer->OnTimer = [this] { TimeTimerTimer(); };
    PictureTimer = &Add<TTimer>("PictureTimer");
    PictureTimer->SetEnabled(false);
    PictureTimer->SetInterval(15);
    PictureTimer->OnTimer = [] { PictureTimerTimer(); };

    OnCreate = [this] { FormCreate(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](TCloseAction& action) { FormClose(action); };
    OnKeyDown = [this](std::uint16_t key, TShiftState shift) { FormKeyDown(key, shift); };
    OnMouseDown = [this](TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y) {
        FormMouseDown(button, shift, x, y);
    };
    OnMouseMove = [this](TShiftState shift, std::int32_t x, std::int32_t y) { FormMouseMove(shift, x, y); };
    SetMessageHandler(WM_SLIDESHOW_STEP, [](TMessage&) { SlideshowStep(); });
    SetMessageHandler(WM_TRY_CLOSE, [this](TMessage&) { TryClose(); });
    SetMessageHandler(WM_DISPLAYCHANGE, [this](TMessage&) { DisplayChanged(); });
}

// The folder's work ends with the window (it waits for at most one row of decoding).
TScrn::~TScrn() = default;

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
    // one) is reported once; the window goes on with the built-in colour. At
    // the first activation the report waits until the window covers the
    // screen in that colour with the cursor hidden, so that the box shows
    // over the covered screen; the capture follows the box, which needs the
    // keyboard.
    std::optional<EConvertError> colourError;
    try {
        SetColor(StringToColor(RunTime.ActiveBackColour));
    } catch (const EConvertError& error) {
        if (!colourErrorShown_) {
            colourErrorShown_ = true;
            colourError = error;
        }
        SetColor(StringToColor(TSaverSettings{}.BackSetup));
    }
    Covers.SetColor(Color());
    TitleLabel->SetVisible(SaverSettings.TitlSetup);
    if (!FirstActivation) {
        if (colourError) Application.ShowException(*colourError);
        return;
    }
    FirstActivation = false;

    // The primary monitor: at 0, 0 on Windows, anywhere on the desktop elsewhere.
    const TRect primary = Screen.PrimaryMonitor().BoundsRect;
    SetTop(primary.Top);
    SetLeft(primary.Left);
    SetWidth(Screen.Width());
    SetHeight(Screen.Height());
    TitleLabel->SetCaption("");
    // The clock's corner from its design text's size, measured once it is needed.
    TimeLabel->SetBottom(Height() - 8);
    TimeLabel->SetRight(Width() - 18);
    clockRight_ = Width() - 18;
    SlideshowActivationStart();
    LastMouseX = -1;
    LastMouseY = -1;
    Application.OnIdle = PostStepMessage;
    Covers.Cover();  // below the window where a monitor overlaps the primary one
    SetTopmost(*this);
    SetScreenSaverRunning(true);
    ShowCursor(false);
    Show();
    if (colourError) {
        ServePaint();  // the covered screen is on show before the box
        Application.ShowException(*colourError);
    }
    SetCapture(*this);
}

void TScrn::FormClose(TCloseAction&) {
    SetScreenSaverRunning(false);
    Application.OnIdle = nullptr;
    SlideshowEnd();
    ReleaseCapture();
    ShowCursor(true);
    Covers.Uncover();
}

void TScrn::DisplayChanged() {
    if (Covers.Follow()) SetTopmost(*this);
}

void TScrn::FormKeyDown(std::uint16_t, TShiftState) {
    TryClose();
}

void TScrn::FormMouseDown(TMouseButton, TShiftState, std::int32_t, std::int32_t) {
    TryClose();
}

void TScrn::FormMouseMove(TShiftState, std::int32_t x, std::int32_t y) {
    // Moves during the password check neither count nor use up the ignore count.
    if (SaverState.PasswordCheckRunning) return;
    if (SaverState.MouseIgnoreCount > 0) {
        --SaverState.MouseIgnoreCount;
        return;
    }
    if (LastMouseX == -1 && LastMouseY == -1) {
        LastMouseX = x;
        LastMouseY = y;
        return;
    }
    // Only a move of 3 pixels or more on both axes at once counts.
    if (std::abs(static_cast<std::int64_t>(x) - LastMouseX) <= 2) return;
    if (std::abs(static_cast<std::int64_t>(y) - LastMouseY) <= 2) return;
    LastMouseX = x;
    LastMouseY = y;
    TryClose();
}

namespace {

// Marks the password service as running for as long as it runs.
class TPasswordCheckScope {
public:
    TPasswordCheckScope() { SaverState.PasswordCheckRunning = true; }
    ~TPasswordCheckScope() { SaverState.PasswordCheckRunning = false; }
    TPasswordCheckScope(const TPasswordCheckScope&) = delete;
    TPasswordCheckScope& operator=(const TPasswordCheckScope&) = delete;
};

// Reads whether a password is in use and lets the service check it; true
// when the window should close. Errors go on to the caller.
bool PasswordCheckCloses(TRegistry& registry, TForm& window) {
    if (registry.ReadInteger(kUsePasswordValue) == 0) return true;  // no password in use
    if (!Platform.Passwords) return true;                            // no service on this system
    TPasswordAnswer answer;
    {
        TPasswordCheckScope running;
        const TWindowHandle handle = Platform.Backend ? Platform.Backend->NativeHandle(window.Handle()) : 0;
        answer = Platform.Passwords->VerifyScreenSavePassword(handle);
    }
    switch (answer) {
        case TPasswordAnswer::NoService: return true;
        case TPasswordAnswer::Confirmed: return true;
        case TPasswordAnswer::Refused: return false;
        // A service that broke down keeps the saver up: with a password in
        // use, a failing check must not unlock (errors of the registry read
        // before it still close).
        case TPasswordAnswer::Failed: return false;
    }
    return true;
}

}  // namespace

void TScrn::TryClose() {
    // A message or input that reaches the window while the service runs starts no attempt.
    if (SaverState.PasswordCheckRunning) return;
    if (StartupState.SaverMode != smRun || RunTime.TestRun) {
        Close();
        return;
    }
    SaverState.MouseIgnoreCount = 5;
    bool close = false;
    {
        TRegistry registry;
        registry.RootKey = HKEY_CURRENT_USER;
        if (!registry.OpenKey(kDesktopKey, false)) {
            close = true;
        } else {
            ShowCursor(true);
            try {
                close = PasswordCheckCloses(registry, *this);
            } catch (const std::exception&) {
                close = true;  // any failure of the check ends the saver, silently
            }
            ShowCursor(false);
        }
    }
    if (close) {
        Close();
    } else {
        // The password dialogue may have taken the pointer: take it back, so
        // that every pointer event reaches the watch again.
        SetCapture(*this);
    }
}

void TScrn::TimeTimerTimer() {
    const bool clock = SaverSettings.ClckSetup && !Slideshow.SplashActive && SaverSettings.SizeSetup <= 8;
    if (clock) {
        TimeLabel->SetVisible(true);
        TimeLabel->SetCaption(TimeToStr(Time()));
        // The face's time text may be wider or narrower than the design's box:
        // the clock keeps its right edge, so it never runs into the screen's edge.
        TimeLabel->SetLeft(clockRight_ - TimeLabel->Width());
    } else {
        TimeLabel->SetVisible(false);
    }
    // The title follows its own setting once the splash is over.
    TitleLabel->SetVisible(SaverSettings.TitlSetup && !Slideshow.SplashActive);
}

void PostStepMessage(bool&) {
    if (Scrn && SlideshowStepWanted()) PostMessage(*Scrn, WM_SLIDESHOW_STEP, 0, 0);
}

}  // namespace vantorel
