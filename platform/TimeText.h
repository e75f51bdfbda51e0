// The time of day as text, as the clock shows it: a long time format built
// from the user's locale data (leading zero, separator, 12-hour clock and its
// designators), and the current local time of day. Both come from the
// platform's time services (Platform.Time).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorel {

struct TTimeOfDay {
    std::int32_t Hour = 0;    // 0..23
    std::int32_t Minute = 0;  // 0..59
    std::int32_t Second = 0;  // 0..59
    friend constexpr bool operator==(const TTimeOfDay&, const TTimeOfDay&) = default;
};

// What the locale says about writing a time of day.
struct TLocaleTimeData {
    bool LeadingZero = true;       // "09:05:00" rather than "9:05:00"
    std::string Separator = ":";   // between hours, minutes and seconds
    bool TwelveHour = false;       // hours 12, 1, .., 11 with a designator
    std::string AmDesignator = "AM";
    std::string PmDesignator = "PM";
    bool DesignatorFirst = false;  // "PM 1:05:00" rather than "1:05:00 PM"
    friend bool operator==(const TLocaleTimeData&, const TLocaleTimeData&) = default;
};

// The system's clock and locale as the time text needs them.
class ITimeServices {
public:
    virtual ~ITimeServices() = default;
    virtual TTimeOfDay LocalTimeOfDay() = 0;
    virtual TLocaleTimeData LocaleTimeData() = 0;
};

// The format settings of the time text: the format and what its ":" and
// "AMPM" stand for.
struct TTimeFormatSettings {
    std::string LongTimeFormat = "hh:mm:ss";
    std::string TimeSeparator = ":";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
};

// "h" or "hh", then ":mm:ss", and for a 12-hour clock "AMPM" after the time
// with a blank before it, or before it with a blank after it.
TTimeFormatSettings TimeFormatFrom(const TLocaleTimeData& locale);

// Formats a time of day. Format letters, in any case: "h" / "hh" the hour
// (12-hour when the format holds "AMPM"), "m" / "mm" the minutes, "s" / "ss"
// the seconds, ":" the separator, "AMPM" the designator; text in double or
// single quotes and every other character stand for themselves.
std::string FormatTime(const std::string& format, const TTimeFormatSettings& settings, TTimeOfDay time);

// The process-wide format settings, built from the locale at their first use.
struct TTimeTextState {
    std::optional<TTimeFormatSettings> Settings;
};
extern TTimeTextState TimeText;

// The settings in force: built from Platform.Time's locale data at first use
// (the built-in 24-hour format without time services).
const TTimeFormatSettings& FormatSettings();
// Builds the settings afresh, as when the system's settings change.
void RefreshFormatSettings();

// The current local time of day (Platform.Time; the UTC time of day without it).
TTimeOfDay Time();
// The time of day in the long time format.
std::string TimeToStr(TTimeOfDay time);

}  // namespace vantorel
