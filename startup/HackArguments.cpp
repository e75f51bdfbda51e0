// Reading XScreenSaver's hack switches.
#include "startup/HackArguments.h"

#include <charconv>

#include "platform/Exceptions.h"

namespace vantorel {

namespace {

// Turns the leading command-line switch into a request for a host window. ParseHostWindowRequest
// uses IsHostWindowRequest as its gate, then takes the id from the environment value or the second
// argument, and both pass through ParseWindowId.
bool IsRootSwitch(const std::string& arg) { return arg == "--root" || arg == "-root"; }
bool IsWindowIdSwitch(const std::string& arg) { return arg == "--window-id" || arg == "-window-id"; }

}  // namespace

std::optional<std::uint32_t> ParseWindowId(const std::string& text) {
    std::string_view digits = text;
    int base = 10;
    // A bare "0x" is too short for this branch; it is read as decimal, stops at the x and is
    // refused below.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    // Checked after the prefix is removed, so "0x-1" is refused as well as "-1".
    if (digits.empty() || digits[0] == '+' || digits[0] == '-') return std::nullopt;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Demands that the whole text was used, so "12ab" fails, as does a value above 4294967295.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool IsHostWindowRequest(const std::vector<std::string>& args) {
    return !args.empty() && (IsRootSwitch(args[0]) || IsWindowIdSwitch(args[0]));
}

std::optional<THostWindowRequest> ParseHostWindowRequest(const std::vector<std::string>& args,
                                                        const char* xscreensaverWindow) {
    if (!IsHostWindowRequest(args)) return std::nullopt;
    if (IsRootSwitch(args[0])) {
        const std::string given = xscreensaverWindow ? xscreensaverWindow : "";
        // An unset and an empty variable both mean the root window.
        if (given.empty()) return THostWindowRequest{true, 0};
        auto window = ParseWindowId(given);
        if (!window) throw Exception("XSCREENSAVER_WINDOW '" + given + "' is not a window id");
        return THostWindowRequest{false, *window};
    }
    if (args.size() < 2) throw Exception(args[0] + " needs a window id");
    auto window = ParseWindowId(args[1]);
    if (!window) throw Exception("'" + args[1] + "' is not a window id");
    return THostWindowRequest{false, *window};
}

}  // namespace vantorel
