// The clock's time text: the long time format from the locale data, its
// formatting, and the current local time of day.
#include "platform/TimeText.h"

#include <chrono>
#include <cstddef>

#include "platform/Platform.h"

namespace vantorel {

// Turns a time of day into text by walking a format string with settings derived from the locale.
// TimeToStr gets those settings from FormatSettings, which fills the shared TimeText on first use;
// they then stay until RefreshFormatSettings runs again, so a changed locale shows only after that
// call. FormatTime uses nothing but its arguments.
TTimeTextState TimeText;

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(const std::string& text, std::size_t at, std::string_view word) {
    // `at` must not exceed the text's size, or the unsigned subtraction wraps; the callers' loop
    // bounds ensure this.
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(text[at + i]) != Lower(word[i])) return false;
    }
    return true;
}

void AppendNumber(std::string& out, std::int32_t value, bool twoDigits) {
    if (twoDigits && value < 10) out += '0';
    out += std::to_string(value);
}

}  // namespace

TTimeFormatSettings TimeFormatFrom(const TLocaleTimeData& locale) {
    TTimeFormatSettings settings;
    // A 12-hour locale without leading zero gives "h:mm:ss AMPM".
    settings.LongTimeFormat = std::string(locale.LeadingZero ? "hh" : "h") + ":mm:ss";
    if (locale.TwelveHour) {
        settings.LongTimeFormat =
            locale.DesignatorFirst ? "AMPM " + settings.LongTimeFormat : settings.LongTimeFormat + " AMPM";
    }
    settings.TimeSeparator = locale.Separator;
    settings.TimeAMString = locale.AmDesignator;
    settings.TimePMString = locale.PmDesignator;
    return settings;
}

std::string FormatTime(const std::string& format, const TTimeFormatSettings& settings, TTimeOfDay time) {
    bool twelveHour = false;
    // The designator may stand after the hour, so the whole format is searched before the hour is
    // written.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (StartsWithNoCase(format, i, "ampm")) twelveHour = true;
    }
    std::int32_t hour = time.Hour;
    // 0 and 12 both become 12, and 13 becomes 1. The designator below still goes by time.Hour,
    // since the reduced hour no longer tells morning from afternoon.
    if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;

    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = Lower(format[i]);
        if (StartsWithNoCase(format, i, "ampm")) {
            out += time.Hour < 12 ? settings.TimeAMString : settings.TimePMString;
            i += 4;
        } else if (c == 'h' || c == 'm' || c == 's') {
            // Letters are taken at most two at a time: at hour 9, "h" gives "9" and "hh" gives
            // "09".
            const bool twoDigits = i + 1 < format.size() && Lower(format[i + 1]) == c;
            AppendNumber(out, c == 'h' ? hour : c == 'm' ? time.Minute : time.Second, twoDigits);
            i += twoDigits ? 2 : 1;
        } else if (c == ':') {
            out += settings.TimeSeparator;
            ++i;
        } else if (c == '"' || c == '\'') {
            // Only the same quote character closes the text; without one, the rest of the format
            // is literal.
            const std::size_t end = format.find(format[i], i + 1);
            const std::size_t stop = end == std::string::npos ? format.size() : end;
            out.append(format, i + 1, stop - i - 1);
            i = end == std::string::npos ? format.size() : end + 1;
        } else {
            out += format[i];
            ++i;
        }
    }
    return out;
}

// The reference points into TimeText, so a later refresh changes what its holder sees.
const TTimeFormatSettings& FormatSettings() {
    if (!TimeText.Settings) RefreshFormatSettings();
    return *TimeText.Settings;
}

void RefreshFormatSettings() {
    TimeText.Settings = TimeFormatFrom(Platform.Time ? Platform.Time->LocaleTimeData() : TLocaleTimeData{});
}

TTimeOfDay Time() {
    if (Platform.Time) return Platform.Time->LocalTimeOfDay();
    const auto now = std::chrono::system_clock::now();
    // Flooring to whole days gives the last UTC midnight; the difference is the time of day.
    const auto day = std::chrono::floor<std::chrono::days>(now);
    const std::chrono::hh_mm_ss<std::chrono::seconds> hms(std::chrono::floor<std::chrono::seconds>(now - day));
    return {static_cast<std::int32_t>(hms.hours().count()), static_cast<std::int32_t>(hms.minutes().count()),
            static_cast<std::int32_t>(hms.seconds().count())};
}

std::string TimeToStr(TTimeOfDay time) { return FormatTime(FormatSettings().LongTimeFormat, FormatSettings(), time); }

}  // namespace vantorel
