// The arguments with which XScreenSaver starts a hack: --root / -root (draw
// into the window named by $XSCREENSAVER_WINDOW, else the root window) and
// --window-id N / -window-id N (draw into window N), anywhere on the line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct THostWindowRequest {
    bool Root = false;        // the screen's root window
    std::uint32_t Window = 0;  // otherwise this window
    friend bool operator==(const THostWindowRequest&, const THostWindowRequest&) = default;
};

// Whether one of the four switches is among the arguments.
bool IsHostWindowRequest(const std::vector<std::string>& args);

// The window the arguments name; nothing when no switch is given. When
// several are given, the last one counts. `xscreensaverWindow` is the value of
// $XSCREENSAVER_WINDOW (null when unset). Raises Exception for a window id
// that is not a decimal or 0x-hexadecimal number of at most 32 bits.
std::optional<THostWindowRequest> ParseHostWindowRequest(const std::vector<std::string>& args,
                                                        const char* xscreensaverWindow);

// A window id: decimal, or hexadecimal after "0x" / "0X"; nothing otherwise.
std::optional<std::uint32_t> ParseWindowId(const std::string& text);

}  // namespace vantorel
