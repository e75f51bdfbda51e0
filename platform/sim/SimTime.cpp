// The simulated local time of day, driven by the backend's virtual clock.
#include "platform/sim/SimTime.h"

#include "platform/Platform.h"

namespace vantorel::sim {

TTimeOfDay SimTimeServices::LocalTimeOfDay() {
    constexpr TMilliseconds kDay = 24LL * 3600 * 1000;
    const TMilliseconds now = Platform.Backend ? Platform.Backend->Now() : at_;
    TMilliseconds ms = ((start_.Hour * 3600LL + start_.Minute * 60LL + start_.Second) * 1000 + (now - at_)) % kDay;
    if (ms < 0) ms += kDay;
    const TMilliseconds seconds = ms / 1000;
    return {static_cast<std::int32_t>(seconds / 3600), static_cast<std::int32_t>(seconds / 60 % 60),
            static_cast<std::int32_t>(seconds % 60)};
}

}  // namespace vantorel::sim
