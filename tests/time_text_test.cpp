// The clock's time text: the long time format built from locale data, its
// formatting, and the locale data read from the C library's time formats.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/TimeText.h"
#include "platform/posix/Locale.h"
#include "platform/sim/SimBackend.h"
#include "platform/sim/SimTime.h"

namespace vantorel {
namespace {

// Follows the clock's text from the locale data to the finished string. TimeFormatFrom turns the
// data into a format, FormatTime fills in a time of day, and TimeToStr does both with settings
// that it keeps in the global TimeText until they are refreshed. The later tests cover where the
// data comes from: LocaleTimeDataFrom reads it out of C library format strings, and
// PosixTimeServices asks the library itself. Tests that set Platform or TimeText put them back to
// their defaults, as other tests share them.
struct TextCase {
    TLocaleTimeData Locale;
    std::string Format;
    TTimeOfDay Time;
    std::string Text;
};
// The test framework finds this overload by its parameter type and uses it to name the case in
// messages, in place of a dump of the object's bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.Format << " -> " << c.Text; }

class TimeTextTable : public testing::TestWithParam<TextCase> {};

// Checks the format and the text separately, so a failure tells whether building the format or
// filling it in went wrong.
TEST_P(TimeTextTable, FormatsTheTimeOfDayAsTheLocaleSays) {
    const TextCase& c = GetParam();
    const TTimeFormatSettings settings = TimeFormatFrom(c.Locale);
    EXPECT_EQ(settings.LongTimeFormat, c.Format);
    EXPECT_EQ(FormatTime(settings.LongTimeFormat, settings, c.Time), c.Text);
}

// The fields are, in order: leading zero for the hour, separator, 12-hour clock, the two
// designators, and whether the designator comes before the time.
const TLocaleTimeData k24Zero{true, ":", false, "AM", "PM", false};
const TLocaleTimeData k24Plain{false, ".", false, "", "", false};
const TLocaleTimeData k12After{false, ":", true, "AM", "PM", false};
const TLocaleTimeData k12AfterZero{true, ":", true, "am", "pm", false};
const TLocaleTimeData k12Before{false, ":", true, "\xE5\x8D\x88\xE5\x89\x8D", "\xE5\x8D\x88\xE5\xBE\x8C", true};
const TLocaleTimeData kDash{true, "-", false, "", "", false};

// The format keeps ":" for any separator, and the real one comes in only when the time is filled
// in: kDash has "hh:mm:ss" but gives 07-08-09. On the 12-hour clock, hour 0 becomes 12 AM, 12
// stays 12 PM and 13 becomes 1 PM. Minutes and seconds have two digits even where the hour has no
// leading zero.
INSTANTIATE_TEST_SUITE_P(Locales, TimeTextTable, testing::Values(
    TextCase{k24Zero, "hh:mm:ss", {9, 5, 3}, "09:05:03"},
    TextCase{k24Zero, "hh:mm:ss", {0, 0, 0}, "00:00:00"},
    TextCase{k24Zero, "hh:mm:ss", {23, 59, 59}, "23:59:59"},
    TextCase{k24Plain, "h:mm:ss", {9, 5, 3}, "9.05.03"},
    TextCase{k24Plain, "h:mm:ss", {0, 10, 0}, "0.10.00"},
    TextCase{k24Plain, "h:mm:ss", {17, 0, 59}, "17.00.59"},
    TextCase{k12After, "h:mm:ss AMPM", {0, 5, 3}, "12:05:03 AM"},
    TextCase{k12After, "h:mm:ss AMPM", {11, 59, 59}, "11:59:59 AM"},
    TextCase{k12After, "h:mm:ss AMPM", {12, 0, 0}, "12:00:00 PM"},
    TextCase{k12After, "h:mm:ss AMPM", {13, 5, 3}, "1:05:03 PM"},
    TextCase{k12AfterZero, "hh:mm:ss AMPM", {13, 5, 3}, "01:05:03 pm"},
    TextCase{k12Before, "AMPM h:mm:ss", {21, 30, 0}, "\xE5\x8D\x88\xE5\xBE\x8C 9:30:00"},
    TextCase{k12Before, "AMPM h:mm:ss", {8, 1, 2}, "\xE5\x8D\x88\xE5\x89\x8D 8:01:02"},
    TextCase{kDash, "hh:mm:ss", {7, 8, 9}, "07-08-09"}));

TEST(FormatTime, ReadsItsLettersInAnyCaseAndKeepsQuotedAndOtherText) {
    TTimeFormatSettings settings;
    settings.TimeSeparator = "h";  // what ":" stands for is not read as a letter again
    EXPECT_EQ(FormatTime("H:MM:SS", settings, {14, 3, 7}), "14h03h07");
    // Single letters give numbers without a leading zero, and both kinds of quotes are removed
    // while their text is kept, so the quoted h is not read as an hour.
    EXPECT_EQ(FormatTime("'at' h\"h\" m s!", settings, {14, 3, 7}), "at 14h 3 7!");
    // The hour comes before the designator in the format, yet it is already on the 12-hour clock,
    // so the whole format has to be searched for a designator first.
    EXPECT_EQ(FormatTime("h ampm", settings, {0, 0, 0}), "12 AM");
    // A quote that is not closed runs to the end of the format.
    EXPECT_EQ(FormatTime("'open", settings, {1, 2, 3}), "open");
    EXPECT_EQ(FormatTime("", settings, {1, 2, 3}), "");
}

TEST(TimeToStr, TakesTheLocaleOfTheTimeServicesOnceAndTheirTimeOfDay) {
    sim::SimTimeServices clock;
    clock.Locale = k12After;
    clock.SetTimeOfDay({23, 59, 58}, 100);
    Platform.Time = &clock;
    // Clearing the kept settings makes the next call read the locale of the services set above.
    TimeText = {};
    EXPECT_EQ(TimeToStr(Time()), "11:59:58 PM");
    // The change has no effect on the next text, because the settings were taken at the first use;
    // only RefreshFormatSettings reads them again.
    clock.Locale = k24Zero;
    EXPECT_EQ(TimeToStr({1, 2, 3}), "1:02:03 AM") << "kept until refreshed";
    RefreshFormatSettings();
    EXPECT_EQ(TimeToStr({1, 2, 3}), "01:02:03");
    Platform = TPlatform{};
    TimeText = {};
    EXPECT_EQ(TimeToStr({1, 2, 3}), "01:02:03") << "the built-in format without time services";
    // With no services set this is the machine's real time, so only its ranges can be checked.
    const TTimeOfDay now = Time();
    EXPECT_TRUE(now.Hour >= 0 && now.Hour < 24 && now.Minute >= 0 && now.Minute < 60 && now.Second >= 0 &&
                now.Second < 60);
    TimeText = {};
}

TEST(SimTimeServices, MovesOnWithVirtualTimeAndWrapsAtMidnight) {
    sim::SimTimeServices clock;
    clock.SetTimeOfDay({23, 59, 58}, 1000);
    EXPECT_EQ(clock.LocalTimeOfDay(), (TTimeOfDay{23, 59, 58})) << "no backend: the time set";

    sim::SimBackend backend;
    Platform.Backend = &backend;
    Platform.Time = &clock;
    TimeText = {};
    // The second argument ties the time of day to a moment of virtual time; from there the clock
    // moves on with the backend.
    clock.SetTimeOfDay({23, 59, 58}, backend.Now());
    std::vector<std::string> texts;
    for (int second = 0; second < 4; ++second) {
        // The text is taken before time moves on, so the four readings lie at 0, 1, 2 and 3
        // seconds, and midnight falls between the second and the third.
        texts.push_back(TimeToStr(Time()));
        backend.RunFor(1000);
    }
    // The backend and the clock are locals, so the global pointers to them are cleared before the
    // test ends.
    Platform = TPlatform{};
    TimeText = {};
    EXPECT_EQ(texts, (std::vector<std::string>{"23:59:58", "23:59:59", "00:00:00", "00:00:01"}));
}

// ---- locale data from the C library's formats ---------------------------------

struct LangInfoCase {
    // Serves only as a label in messages; the function under test does not get it.
    const char* Locale;
    const char* TimeFormat;
    // Looked at where TimeFormat is "%r", which stands for the locale's own 12-hour format.
    const char* TwelveHourFormat;
    const char* Am;
    const char* Pm;
    TLocaleTimeData Data;
};
void PrintTo(const LangInfoCase& c, std::ostream* out) { *out << c.Locale << " " << c.TimeFormat; }

// Korean: hour, minute and second words instead of a separator; designators first.
constexpr const char* kKoTime = "%H\xEC\x8B\x9C %M\xEB\xB6\x84 %S\xEC\xB4\x88";
// Here %p comes before the hour, which must set the flag for a leading designator.
constexpr const char* kKoTwelveHour = "%p %I\xEC\x8B\x9C %M\xEB\xB6\x84 %S\xEC\xB4\x88";
constexpr const char* kKoAm = "\xEC\x98\xA4\xEC\xA0\x84";
constexpr const char* kKoPm = "\xEC\x98\xA4\xED\x9B\x84";

class LangInfo : public testing::TestWithParam<LangInfoCase> {};

TEST_P(LangInfo, GivesLeadingZeroSeparatorClockAndDesignators) {
    const LangInfoCase& c = GetParam();
    EXPECT_EQ(posix::LocaleTimeDataFrom(c.TimeFormat, c.TwelveHourFormat, c.Am, c.Pm), c.Data);
}

INSTANTIATE_TEST_SUITE_P(Formats, LangInfo, testing::Values(
    LangInfoCase{"C", "%H:%M:%S", "%I:%M:%S %p", "AM", "PM", {true, ":", false, "AM", "PM", false}},
    LangInfoCase{"de_DE", "%T", "", "", "", {true, ":", false, "AM", "PM", false}},
    LangInfoCase{"fi_FI", "%H.%M.%S", "", "", "", {true, ".", false, "AM", "PM", false}},
    LangInfoCase{"space padded", "%k:%M:%S", "", "", "", {false, ":", false, "AM", "PM", false}},
    LangInfoCase{"no padding flag", "%-H:%M:%S", "", "", "", {false, ":", false, "AM", "PM", false}},
    LangInfoCase{"zero flag", "%0k-%M-%S", "", "", "", {true, "-", false, "AM", "PM", false}},
    LangInfoCase{"alternative digits", "%OH:%OM:%OS", "", "", "", {true, ":", false, "AM", "PM", false}},
    LangInfoCase{"ko_KR", kKoTime, kKoTwelveHour, kKoAm, kKoPm, {true, ":", false, "AM", "PM", false}},
    LangInfoCase{"en_US", "%r", "%I:%M:%S %p", "AM", "PM", {true, ":", true, "AM", "PM", false}},
    LangInfoCase{"12-hour without zero", "%l:%M:%S %p", "", "am", "pm", {false, ":", true, "am", "pm", false}},
    LangInfoCase{"designator first", "%p %I:%M:%S", "", "AM", "PM", {true, ":", true, "AM", "PM", true}},
    LangInfoCase{"ko_KR 12-hour", "%r", kKoTwelveHour, kKoAm, kKoPm, {true, ":", true, kKoAm, kKoPm, true}},
    LangInfoCase{"12-hour without designators", "%I.%M.%S", "", "", "", {true, ".", true, "AM", "PM", false}},
    LangInfoCase{"%r with no 12-hour format", "%r", "", "", "", {true, ":", true, "AM", "PM", false}},
    LangInfoCase{"literal percent", "%%H %H:%M", "", "", "", {true, ":", false, "AM", "PM", false}},
    LangInfoCase{"empty", "", "", "", "", {true, ":", false, "AM", "PM", false}},
    LangInfoCase{"cut short", "%", "", "", "", {true, ":", false, "AM", "PM", false}}));

// The C library's own locales: C, and en_US compiled into a private folder
// (LOCPATH) so that the test needs no locale installed on the system.
TEST(PosixTimeServices, ReadsTheCLibrarysClockAndLocale) {
    posix::PosixTimeServices services;
    const TTimeOfDay now = services.LocalTimeOfDay();
    EXPECT_TRUE(now.Hour >= 0 && now.Hour < 24 && now.Minute >= 0 && now.Minute < 60 && now.Second >= 0 &&
                now.Second < 60);
    // Copied into a string, because a later setlocale call may overwrite the text that the pointer
    // leads to.
    const std::string saved = std::setlocale(LC_TIME, nullptr);
    ASSERT_NE(std::setlocale(LC_TIME, "C"), nullptr);
    EXPECT_EQ(services.LocaleTimeData(), (TLocaleTimeData{true, ":", false, "AM", "PM", false}));

    // An array and not a pointer to a literal, since mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/vantorel-locale-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string compile = "localedef -i en_US -f UTF-8 " + folder + "/en_US.UTF-8 >/dev/null 2>&1";
    const bool compiled = std::system(compile.c_str()) == 0;
    // The compile fails where the tool or the locale sources are not installed. That is not an
    // error of the code under test, so it leads to a skip at the end.
    if (compiled) {
        // Must be set before setlocale, which looks in this folder for the compiled locale.
        setenv("LOCPATH", folder.c_str(), 1);
        // The result is kept and checked with EXPECT, not ASSERT, so the clean-up below runs even
        // if the locale is not found.
        const bool found = std::setlocale(LC_TIME, "en_US.UTF-8") != nullptr;
        EXPECT_TRUE(found);
        if (found) {
            EXPECT_EQ(services.LocaleTimeData(), (TLocaleTimeData{true, ":", true, "AM", "PM", false}));
        }
        unsetenv("LOCPATH");
    }
    // The saved locale comes back before the folder with the compiled one is removed.
    std::setlocale(LC_TIME, saved.c_str());
    std::filesystem::remove_all(folder);
    // Comes last because the macro returns from the test; placed earlier, it would pass over the
    // clean-up.
    if (!compiled) GTEST_SKIP() << "localedef and the en_US locale sources (package locales) are needed";
}

}  // namespace
}  // namespace vantorel
