// Local time of day and locale time-format data from the C library.
#include "platform/posix/Locale.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <ctime>
#include <mutex>
#include <string>

namespace vantorel::posix {

namespace {

// One conversion of a strftime format: its flag (0 for none) and letter.
struct Conversion {
    std::size_t Begin = std::string_view::npos;  // the "%"
    std::size_t End = 0;                        // one past the letter
    char Flag = 0;
    char Letter = 0;
};

// The conversions of a format in order; "%%" is literal text.
template <class Visit>
void ForEachConversion(std::string_view format, Visit visit) {
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        Conversion c;
        c.Begin = i++;
        // At most one flag is taken; a second one would be read as the letter.
        if (i < format.size() && (format[i] == '-' || format[i] == '_' || format[i] == '0' || format[i] == '^' ||
                                  format[i] == '#')) {
            c.Flag = format[i++];
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;  // field width
        if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;   // alternative forms
        // A format that breaks off inside a conversion, such as "%I:%", ends the walk without a
        // visit for the unfinished part.
        if (i >= format.size()) return;
        c.Letter = format[i];
        c.End = i + 1;
        if (c.Letter != '%' && !visit(c)) return;
    }
}

bool IsHour(char letter) { return letter == 'H' || letter == 'I' || letter == 'k' || letter == 'l'; }

// The initial values are what a format without an hour reports; callers must look at Found before
// they use the rest.
struct HourInfo {
    bool Found = false;
    bool LeadingZero = true;
    std::string Separator = ":";
    std::size_t Position = 0;  // where the hour stands in the format
};

HourInfo FindHour(std::string_view format) {
    HourInfo info;
    ForEachConversion(format, [&](const Conversion& c) {
        // These stand for a whole time, so the character after them follows the minutes or seconds
        // and says nothing about the separator.
        if (c.Letter == 'T' || c.Letter == 'R') {
            info = {true, true, ":", c.Begin};
            return false;
        }
        if (!IsHour(c.Letter)) return true;
        info.Found = true;
        info.Position = c.Begin;
        // An explicit "0" wins for every hour letter, otherwise the letter decides unless a flag
        // removes the zero: "%I" and "%0l" give true, "%-I" and "%k" give false.
        info.LeadingZero = c.Flag == '0' || ((c.Letter == 'H' || c.Letter == 'I') && c.Flag != '-' && c.Flag != '_');
        if (c.End < format.size()) {
            const unsigned char next = static_cast<unsigned char>(format[c.End]);
            // "%H.%M" gives "." here, while "%Hh%M" and "%H%M" keep the ":" set before. The
            // unsigned type matters, as std::isalnum is undefined for negative values other than
            // EOF.
            const bool punctuation = next < 0x80 && next != '%' &&
                                     (next == ' ' || (next > ' ' && next < 0x7f && !std::isalnum(next)));
            if (punctuation) info.Separator = std::string(1, static_cast<char>(next));
        }
        return false;
    });
    return info;
}

// True when the format has a conversion with one of the letters. The visit overwrites the result
// each time, so it must stop at the first match to keep it.
bool Uses(std::string_view format, std::string_view letters) {
    bool found = false;
    ForEachConversion(format, [&](const Conversion& c) {
        found = letters.find(c.Letter) != std::string_view::npos;
        return !found;
    });
    return found;
}

// Offset of the first %p or %P, npos without one; it is comparable with HourInfo::Position, as
// both count from the "%".
std::size_t DesignatorPosition(std::string_view format) {
    std::size_t at = std::string_view::npos;
    ForEachConversion(format, [&](const Conversion& c) {
        if (c.Letter == 'p' || c.Letter == 'P') at = c.Begin;
        return at == std::string_view::npos;
    });
    return at;
}

}  // namespace

TLocaleTimeData LocaleTimeDataFrom(std::string_view timeFormat, std::string_view twelveHourFormat,
                                   std::string_view am, std::string_view pm) {
    TLocaleTimeData data;
    data.TwelveHour = Uses(timeFormat, "Ilrp");
    std::string_view format = timeFormat;
    // "%r" only refers to the 12-hour format, and a time format with a designator but no hour
    // cannot tell the hour's form, so both turn to the other format.
    if (data.TwelveHour && (Uses(timeFormat, "r") || !FindHour(timeFormat).Found)) format = twelveHourFormat;
    // With "%r" and an empty 12-hour format, for example, no hour is left to read, and this fixed
    // format supplies one.
    if (data.TwelveHour && !FindHour(format).Found) format = "%I:%M:%S %p";  // no usable 12-hour format

    const HourInfo hour = FindHour(format);
    if (hour.Found) {
        data.LeadingZero = hour.LeadingZero;
        data.Separator = hour.Separator;
    }
    if (data.TwelveHour) {
        const std::size_t designator = DesignatorPosition(format);
        // For "%p %I:%M" the designator is at 0 and the hour at 3, so it comes first; for "%I:%M
        // %p" it is at 6 and the hour at 0.
        data.DesignatorFirst = designator != std::string_view::npos && designator < hour.Position;
        // One empty designator beside a filled one is passed on as it is; only a locale with
        // neither gets the English pair.
        if (am.empty() && pm.empty()) {
            data.AmDesignator = "AM";
            data.PmDesignator = "PM";
        } else {
            data.AmDesignator = std::string(am);
            data.PmDesignator = std::string(pm);
        }
    }
    return data;
}

PosixTimeServices::PosixTimeServices() {
    static std::once_flag once;
    // Until this call the process is in the "C" locale and nl_langinfo would answer for that one.
    // The setting is process-wide, hence once and not per object.
    std::call_once(once, [] { std::setlocale(LC_TIME, ""); });
}

TTimeOfDay PosixTimeServices::LocalTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return {};
    // tm_sec can be 60 in a leap second; it is held at 59 so that the seconds stay within 0 to 59.
    return {local.tm_hour, local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59};
}

TLocaleTimeData PosixTimeServices::LocaleTimeData() {
    return LocaleTimeDataFrom(nl_langinfo(T_FMT), nl_langinfo(T_FMT_AMPM), nl_langinfo(AM_STR), nl_langinfo(PM_STR));
}

}  // namespace vantorel::posix
