// The time services on a POSIX system: the local time of day from the C
// library's clock and the time-format data of the user's LC_TIME locale.
#pragma once

#include <string_view>

#include "platform/TimeText.h"

namespace vantorel::posix {

// The locale data read from the C library's formats: T_FMT (the time),
// T_FMT_AMPM (the 12-hour time, which "%r" stands for) and the designators.
// - 12-hour clock when T_FMT uses %I, %l, %r or %p; the 12-hour format is
//   then T_FMT, or T_FMT_AMPM for %r (or when T_FMT has no hour).
// - Leading zero: %H and %I have one, %k and %l not; the flags "-" and "_"
//   take it away, "0" gives it; %T and %R stand for %H:%M(:%S).
// - Separator: the character after the hour when it is ASCII punctuation or
//   a blank, ":" otherwise (a letter such as "h" or a word is no separator).
// - Designators from AM_STR and PM_STR ("AM" and "PM" when both are empty),
//   first when %p stands before the hour.
TLocaleTimeData LocaleTimeDataFrom(std::string_view timeFormat, std::string_view twelveHourFormat,
                                   std::string_view am, std::string_view pm);

class PosixTimeServices final : public ITimeServices {
public:
    // Takes the user's LC_TIME locale (setlocale(LC_TIME, "")) once per process.
    PosixTimeServices();
    TTimeOfDay LocalTimeOfDay() override;
    TLocaleTimeData LocaleTimeData() override;
};

}  // namespace vantorel::posix
