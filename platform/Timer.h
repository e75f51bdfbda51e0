// Message-loop timers: a timer's handler runs from the application's message
// loop, between other messages, once each interval while the timer runs.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Backend.h"

namespace vantorel {

// A timer runs while it is enabled and its interval is above 0; it starts
// enabled with an interval of 1000 ms, so it runs from its creation on.
// - Enabling a stopped timer starts a full interval; enabling a running one
//   changes nothing (it is not restarted).
// - Disabling stops it; a stopped timer never fires.
// - Changing the interval of a running timer starts the new interval afresh.
// - Ticks are never queued up: a timer that is served late fires once, and its
//   next tick is one interval after its due time (or after now, when that
//   has passed too).
class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    std::uint32_t Interval() const { return interval_; }
    void SetInterval(std::uint32_t interval);

    std::function<void()> OnTimer;

    // For the message loop: whether it runs, and when it is due next.
    bool Running() const { return enabled_ && interval_ > 0; }
    TMilliseconds Due() const { return due_; }

private:
    friend class TApplication;
    void Start();
    // Called by the loop just before the handler runs: the next due time.
    void Advance(TMilliseconds now);

    bool enabled_ = true;
    std::uint32_t interval_ = 1000;
    TMilliseconds due_ = 0;
    std::uint64_t order_ = 0;  // creation order: ties of due times fire in it
};

}  // namespace vantorel
