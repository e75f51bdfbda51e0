// TScrn, the saver window: a borderless full-screen form showing the
// slideshow with the clock and title over it. Its controls come from its
// design; its behaviour hangs on its events, two window messages and three
// timers.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Forms.h"

namespace vantorel {

inline constexpr std::uint32_t WM_SLIDESHOW_STEP = WM_USER + 1;
inline constexpr std::uint32_t WM_TRY_CLOSE = WM_USER + 2;

class TScrn : public TForm {
public:
    TScrn();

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

    std::int32_t LastMouseX = 0;
    std::int32_t LastMouseY = 0;
    bool FirstActivation = true;

    void FormCreate();
    void FormActivate();
    void FormClose(TCloseAction& action);

private:
    bool colourErrorShown_ = false;
};

// The current saver window; set by whoever creates it.
extern TScrn* Scrn;

// The idle handler while the saver window runs: posts one step message when
// a step can change something.
void PostStepMessage(bool& done);

}  // namespace vantorel
