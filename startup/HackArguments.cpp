// Reading XScreenSaver's hack switches.
#include "startup/HackArguments.h"

#include <charconv>

#include "platform/Exceptions.h"

namespace vantorel {

namespace {

bool IsRootSwitch(const std::string& arg) { return arg == "--root" || arg == "-root"; }
bool IsWindowIdSwitch(const std::string& arg) { return arg == "--window-id" || arg == "-window-id"; }

}  // namespace

std::optional<std::uint32_t> ParseWindowId(const std::string& text) {
    std::string_view digits = text;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    if (digits.empty() || digits[0] == '+' || digits[0] == '-') return std::nullopt;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool IsHostWindowRequest(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (IsRootSwitch(arg) || IsWindowIdSwitch(arg)) return true;
    return false;
}

std::optional<THostWindowRequest> ParseHostWindowRequest(const std::vector<std::string>& args,
                                                        const char* xscreensaverWindow) {
    std::optional<THostWindowRequest> request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (IsRootSwitch(args[i])) {
            const std::string given = xscreensaverWindow ? xscreensaverWindow : "";
            if (given.empty()) {
                request = THostWindowRequest{true, 0};
                continue;
            }
            auto window = ParseWindowId(given);
            if (!window) throw Exception("XSCREENSAVER_WINDOW '" + given + "' is not a window id");
            request = THostWindowRequest{false, *window};
        } else if (IsWindowIdSwitch(args[i])) {
            if (i + 1 >= args.size()) throw Exception(args[i] + " needs a window id");
            auto window = ParseWindowId(args[++i]);
            if (!window) throw Exception("'" + args[i] + "' is not a window id");
            request = THostWindowRequest{false, *window};
        }
    }
    return request;
}

}  // namespace vantorel
