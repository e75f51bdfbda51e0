// Time services on the simulated backend: a local time of day that the test
// sets and that moves on with the backend's virtual clock, and settable
// locale data.
#pragma once

#include "platform/Backend.h"
#include "platform/TimeText.h"

namespace vantorel::sim {

class SimTimeServices final : public ITimeServices {
public:
    // The time of day is `start` when the backend's clock reads `at`, and moves on with it.
    void SetTimeOfDay(TTimeOfDay start, TMilliseconds at = 0) {
        start_ = start;
        at_ = at;
    }
    TTimeOfDay LocalTimeOfDay() override;
    TLocaleTimeData LocaleTimeData() override { return Locale; }

    TLocaleTimeData Locale;

private:
    TTimeOfDay start_;
    TMilliseconds at_ = 0;
};

}  // namespace vantorel::sim
