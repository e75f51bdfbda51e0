// Message-loop timers: their state; the loop in Application.cpp fires them.
#include "platform/Timer.h"

#include "platform/Application.h"

namespace vantorel {

// Keeps a timer registered with Application for its whole life and tracks when it is due.
TTimer::TTimer() {
    Application.RegisterTimer(*this);
    Start();
}

TTimer::~TTimer() { Application.UnregisterTimer(*this); }

void TTimer::Start() { due_ = Application.Now() + interval_; }

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (Running()) Start();
}

void TTimer::SetInterval(std::uint32_t interval) {
    if (interval == interval_) return;
    interval_ = interval;
    if (Running()) Start();
}

void TTimer::Advance(TMilliseconds now) {
    due_ += interval_;
    // Due at 1000 with interval 1000 but served at 3500: 2000 has passed, so the next is 4500.
    if (due_ <= now) due_ = now + interval_;
}

}  // namespace vantorel
