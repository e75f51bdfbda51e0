// The headless render on the simulated backend.
#include "startup/linux/Render.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "platform/sim/PngWriter.h"
#include "platform/sim/SimBackend.h"
#include "platform/sim/SimFont.h"
#include "platform/sim/SimServices.h"
#include "platform/posix/FreeTypeFonts.h"
#include "platform/posix/PosixFileSystem.h"
#include "saver/Scrn.h"
#include "settings/Globals.h"
#include "slideshow/Random.h"

namespace vantorel {

namespace {

// Runs the slideshow on a simulated screen and clock and saves chosen moments as PNG files, with a
// contact sheet of them all. ParseRenderOptions turns the flags into checked options with sorted
// moments. RunRender puts its own services into the global Platform, steps the clock from moment
// to moment, copies the window's pixels, and puts the earlier services back before it builds the
// sheet.
template <class T>
bool ParseNumber(std::string_view text, T& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the end must be reached as
    // well: "12a" is refused, and so is empty text.
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseSeconds(std::string_view text, std::int64_t& ms) {
    double seconds = 0;
    // Written as !(seconds >= 0) so that NaN, which fails every comparison, is refused along with
    // negative values.
    if (!ParseNumber(text, seconds) || !(seconds >= 0) || seconds > 24 * 3600) return false;
    // Adding 0.5 rounds to the nearest millisecond: 0.0006 seconds gives 1.1, cut to 1.
    ms = static_cast<std::int64_t>(seconds * 1000 + 0.5);
    return true;
}

// Message boxes of a render go to standard error.
class ErrorOutput : public IMessageBoxes {
public:
    void ShowMessageBox(const std::string& title, const std::string& text, MessageIcon) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
};

// Thumbnails of the frames in rows of four, on a dark ground.
std::vector<TPixel> ContactSheet(const std::vector<std::vector<TPixel>>& frames, std::int32_t width,
                                 std::int32_t height, std::int32_t& sheetWidth, std::int32_t& sheetHeight) {
    constexpr std::int32_t kColumns = 4, kThumbWidth = 320, kGap = 8;
    // A very flat frame would come out with no height: 8192 x 16 gives 320 * 16 / 8192 = 0, raised
    // to 1, which also keeps the row sampling below from dividing by zero.
    const std::int32_t thumbHeight = std::max(1, kThumbWidth * height / width);
    const auto count = static_cast<std::int32_t>(frames.size());
    // Rows round up, columns shrink for a short list: 5 frames take 4 columns and 2 rows, 3 frames
    // take 3 columns and 1 row.
    const std::int32_t columns = std::min(kColumns, count), rows = (count + kColumns - 1) / kColumns;
    sheetWidth = kGap + columns * (kThumbWidth + kGap);
    sheetHeight = kGap + rows * (thumbHeight + kGap);
    std::vector<TPixel> sheet(static_cast<std::size_t>(sheetWidth) * sheetHeight, 0x202020);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t left = kGap + (i % kColumns) * (kThumbWidth + kGap);
        const std::int32_t top = kGap + (i / kColumns) * (thumbHeight + kGap);
        for (std::int32_t y = 0; y < thumbHeight; ++y) {
            // Samples at the middle of each thumbnail pixel, which stays inside the frame: from
            // 1080 rows to 180, y = 0 reads row 3 and y = 179 reads row 1077.
            const std::int64_t sy = (2LL * y + 1) * height / (2LL * thumbHeight);
            for (std::int32_t x = 0; x < kThumbWidth; ++x) {
                const std::int64_t sx = (2LL * x + 1) * width / (2LL * kThumbWidth);
                sheet[static_cast<std::size_t>(top + y) * sheetWidth + left + x] =
                    frames[static_cast<std::size_t>(i)][static_cast<std::size_t>(sy * width + sx)];
            }
        }
    }
    return sheet;
}

}  // namespace

std::optional<TRenderOptions> ParseRenderOptions(const std::vector<std::string>& args, std::string& error) {
    TRenderOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--shuffle") {
            options.Shuffle = true;
            continue;
        }
        // Every flag except --shuffle takes the next argument as its value, whatever it looks
        // like. The name is checked later, so an unknown flag in last place is reported as a
        // missing value.
        if (i + 1 >= args.size()) {
            error = "missing value after " + flag;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (flag == "--size") {
            auto x = value.find('x');
            if (x == std::string::npos || !ParseNumber(std::string_view(value).substr(0, x), options.Width) ||
                !ParseNumber(std::string_view(value).substr(x + 1), options.Height) || options.Width < 16 ||
                options.Height < 16 || options.Width > 8192 || options.Height > 8192) {
                error = "--size wants WIDTHxHEIGHT between 16 and 8192, not " + value;
                return std::nullopt;
            }
        } else if (flag == "--time") {
            if (!ParseSeconds(value, options.DurationMs)) {
                error = "--time wants seconds, not " + value;
                return std::nullopt;
            }
        } else if (flag == "--at") {
            std::string_view rest = value;
            // A trailing comma is accepted, since nothing is left to read after it, but an empty
            // piece between two commas is an error. Repeated --at flags add to the same list.
            while (!rest.empty()) {
                auto comma = rest.find(',');
                std::int64_t ms = 0;
                if (!ParseSeconds(rest.substr(0, comma), ms)) {
                    error = "--at wants seconds separated by commas, not " + value;
                    return std::nullopt;
                }
                options.MomentsMs.push_back(ms);
                rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            }
        } else if (flag == "--profile") {
            options.ProfilePath = value;
        } else if (flag == "--pictures") {
            options.PictureFolder = value;
        } else if (flag == "--out") {
            options.OutputFolder = value;
        } else if (flag == "--seed") {
            if (!ParseNumber(value, options.Seed)) {
                error = "--seed wants a number, not " + value;
                return std::nullopt;
            }
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
    }
    if (options.MomentsMs.empty()) {
        // Eight moments spread evenly from 500 ms to the end: a duration of 7500 gives 500, 1500
        // and so on up to 7500. Done after all flags are read, so --time may stand anywhere.
        for (int k = 0; k < 8; ++k) options.MomentsMs.push_back(500 + (options.DurationMs - 500) * k / 7);
    }
    // RunRender only steps the clock forward, so the moments must ascend. The defaults need this
    // too: with a duration below 500 ms they are made in descending order.
    std::sort(options.MomentsMs.begin(), options.MomentsMs.end());
    options.DurationMs = std::max(options.DurationMs, options.MomentsMs.back());
    return options;
}

std::vector<std::string> RunRender(const TRenderOptions& options) {
    sim::SimBackend sim({options.Width, options.Height});
    // The desktop's fonts where there are any; the fixed test font otherwise.
    TSimFont simFont;
    std::unique_ptr<posix::FreeTypeFonts> desktopFonts;
    try {
        desktopFonts = std::make_unique<posix::FreeTypeFonts>();
        // The face is asked for only to see whether it can be found; an Exception here selects the
        // test font.
        desktopFonts->FaceFile({"System", 16, true});
    } catch (const Exception&) {
        desktopFonts.reset();
    }
    IFontService& font = desktopFonts ? static_cast<IFontService&>(*desktopFonts) : simFont;
    sim::SimProfileStore store;
    ErrorOutput boxes;
    if (!options.ProfilePath.empty()) {
        std::ifstream in(options.ProfilePath, std::ios::binary);
        if (!in) throw Exception("Unable to read " + options.ProfilePath);
        store.Files["CONTROL.INI"] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    // This and the reading of the profile can throw, so both come before Platform is changed.
    std::filesystem::create_directories(options.OutputFolder);

    const TPlatform saved = Platform;
    Platform.Backend = &sim;
    Platform.Fonts = &font;
    Platform.ProfileStore = &store;
    Platform.MessageBoxes = &boxes;
    posix::PosixFileSystem files;
    Platform.Files = &files;  // the folder's work runs inline: the same frames every time
    // Comes after the profile text is in the store and before the form is created, so the flags'
    // settings are in place when the form is made.
    if (!options.PictureFolder.empty() || options.Shuffle) {
        TIniFile ini(kProfileFileName);
        if (!options.PictureFolder.empty()) ini.WriteString(kSettingsSection, "PictureFolder", options.PictureFolder);
        if (options.Shuffle) ini.WriteBool(kSettingsSection, "ShuffleSetup", true);
    }
    std::vector<std::string> written;
    std::vector<std::vector<TPixel>> frames;
    try {
        // Every style, the first one too, follows the seed.
        RandomState.SeedSource = [seed = options.Seed] { return seed; };
        Application.Initialize();
        Application.CreateForm(Scrn);
        Application.ShowMainForm();
        for (std::int64_t moment : options.MomentsMs) {
            // Moments are absolute, so only the difference is run: at 500, the moment 1500 needs
            // 1000 ms more.
            sim.RunFor(moment - sim.Now());
            frames.push_back(sim.WindowPixels(Scrn->Id()));
            char name[32];
            std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(moment));
            written.push_back((std::filesystem::path(options.OutputFolder) / name).string());
            sim::WritePng(written.back(), frames.back(), options.Width, options.Height);
        }
        // Plays the rest of the duration without saving frames; a stall in that stretch still
        // fails the render.
        sim.RunFor(options.DurationMs - sim.Now());
    } catch (const sim::SimStalled& stalled) {
        // The form goes while the simulated services are still in Platform; they are locals of
        // this function, so Platform must not keep pointing at them.
        Application.Reset();
        Platform = saved;
        RandomState.SeedSource = nullptr;
        throw Exception("The slideshow stalled: " + stalled.What);
    } catch (...) {
        Application.Reset();
        Platform = saved;
        RandomState.SeedSource = nullptr;
        throw;
    }
    Application.Reset();
    // Reset has destroyed the form, so the global pointer must not outlive it.
    Scrn = nullptr;
    Platform = saved;
    RandomState.SeedSource = nullptr;

    std::int32_t sheetWidth = 0, sheetHeight = 0;
    auto sheet = ContactSheet(frames, options.Width, options.Height, sheetWidth, sheetHeight);
    written.push_back((std::filesystem::path(options.OutputFolder) / "contact-sheet.png").string());
    sim::WritePng(written.back(), sheet, sheetWidth, sheetHeight);
    return written;
}

}  // namespace vantorel
