// The slideshow engine: stage layout (InitSlideshow), one transition frame
// (DrawTransitionFrame) and the sequencer that moves from the splash to slide
// after slide (SlideshowStep and the two timer handlers). It works on the
// current saver window through the process-wide reference Scrn.
#pragma once

#include <cstdint>

#include "platform/Types.h"
#include "slideshow/TransitionStyles.h"

namespace vantorel {

// Sequencer and transition state of the one saver window.
struct TSlideshowState {
    bool SplashActive = true;     // the splash period is still running
    bool NextRequested = false;   // a timer has asked for the next slide
    bool ReadyForNext = true;     // no transition under way
    bool Running = false;         // transition frames may be drawn
    std::int32_t FrameCounter = 0;
    std::int32_t FrameTotal = 0;
    std::int32_t SlideIndex = 0;  // 1..SlideCount; 0 before the first slide
    std::int32_t SlideCount = 12;
    std::int32_t TransitionStyle = 0;
    std::int32_t StepCount = 55;
    std::int32_t LastStyle = LastDrawnStyle();
    std::int32_t WipeFactor = 4;
    float StepX = 0;
    float StepY = 0;

    std::int32_t PictureLeft = 0, PictureTop = 0, PictureWidth = 0, PictureHeight = 0;
    TRect PictureRect;
    TRect FrameRect;
    TRect SourceRect;
};

extern TSlideshowState Slideshow;

// The hold timer's interval for a hold setting: TimeSetup * 100 + 5000 ms,
// kept within 1 ms .. 2^31 - 1 ms for hand-edited values.
std::uint32_t HoldInterval(std::int32_t timeSetup);

// Done by the saver window at its creation and at its first activation.
void SlideshowCreationReset();
void SlideshowActivationStart();

void InitSlideshow();
void DrawTransitionFrame();
void SlideshowStep();
void SplashTimerTimer();
void ShowImageTimerTimer();
// While a slide start waits for the folder's next picture: looks whether it
// has come (or the folder turned out unusable) and then stops.
void PictureTimerTimer();
// The saver window closes: the folder's work stops.
void SlideshowEnd();

// Whether a step would change anything now; the idle pump posts steps only
// while it does, so the loop sleeps through the holds.
bool SlideshowStepWanted();

}  // namespace vantorel
