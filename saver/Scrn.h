// TScrn, the saver window: a borderless full-screen form showing the
// slideshow with the clock and title over it. Its controls come from its
// design; its behaviour hangs on its events, two window messages and three
// timers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/Forms.h"
#include "saver/Covers.h"
#include "slideshow/PicturePrefetch.h"

namespace vantorel {

inline constexpr std::uint32_t WM_SLIDESHOW_STEP = WM_USER + 1;
inline constexpr std::uint32_t WM_TRY_CLOSE = WM_USER + 2;

class TPictureShow;

class TScrn : public TForm {
public:
    TScrn();
    ~TScrn() override;

    // Controls of the design.
    std::array<TImage*, 12> Images{};  // Image1 .. Image12
    TImage* SplashImage = nullptr;
    TImage* HoldingImage = nullptr;
    TPaintBox* HPB1 = nullptr;
    TLabel* TitleLabel = nullptr;
    TLabel* TimeLabel = nullptr;
    TTimer* ShowImageTimer = nullptr;
    TTimer* SplashTimer = nullptr;
    TTimer* TimeTimer = nullptr;
    // The user's picture folder: its current picture, the show that makes
    // the pictures ready (none while the built-in pictures show), and the
    // timer that looks again while a slide start waits for its picture.
    TImage* FolderImage = nullptr;
    std::unique_ptr<TPictureShow> Pictures;
    TTimer* PictureTimer = nullptr;
    // The next built-in slide's picture decoded during the slide before it
    // (where worker threads are allowed); a member, so that it ends before
    // the controls whose pictures it decodes.
    TPicturePrefetch NextPicture;

    std::int32_t LastMouseX = 0;
    std::int32_t LastMouseY = 0;
    bool FirstActivation = true;
    // The other monitors' covers: made at the first activation, following
    // the monitors while the window runs, hidden at its close, and gone with it.
    TMonitorCovers Covers{*this};

    void FormCreate();
    void FormActivate();
    void FormClose(TCloseAction& action);
    void FormKeyDown(std::uint16_t key, TShiftState shift);
    void FormMouseDown(TMouseButton button, TShiftState shift, std::int32_t x, std::int32_t y);
    void FormMouseMove(TShiftState shift, std::int32_t x, std::int32_t y);
    // A close attempt: closes at once in a test run or outside the run mode,
    // else after the password check unless the password was refused.
    void TryClose();
    void TimeTimerTimer();
    // WM_DISPLAYCHANGE: the covers follow the monitors; the window stays as it is.
    void DisplayChanged();

private:
    bool colourErrorShown_ = false;
    // Where the clock's right edge stays: the design's margin from the screen's edge.
    std::int32_t clockRight_ = 0;
};

// The current saver window; set by whoever creates it.
extern TScrn* Scrn;

// Values of the saver that belong to the process rather than to one window.
struct TSaverState {
    // Pointer moves still to be ignored after a close attempt that went to the password check.
    std::int32_t MouseIgnoreCount = 0;
    // The password service runs: input reaching the saver window meanwhile is dropped.
    bool PasswordCheckRunning = false;
};
extern TSaverState SaverState;

// The registry key and value that say whether the user has a screen-saver password.
inline constexpr const char* kDesktopKey = "Control Panel\\Desktop";
inline constexpr const char* kUsePasswordValue = "ScreenSaveUsePassword";

// The idle handler while the saver window runs: posts one step message when
// a step can change something.
void PostStepMessage(bool& done);

}  // namespace vantorel
