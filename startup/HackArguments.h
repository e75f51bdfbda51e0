// The arguments with which XScreenSaver starts a hack: --root / -root (draw
// into the window named by $XSCREENSAVER_WINDOW, else the root window) and
// --window-id N / -window-id N (draw into window N), as the first argument;
// the flags XScreenSaver may add after them (such as -fps) are ignored. A
// hack switch anywhere else is no hack switch: the switch table decides.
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

// Whether the first argument is one of the four switches.
bool IsHostWindowRequest(const std::vector<std::string>& args);

// The window the first argument (with its window id) names; nothing when it
// is no hack switch. `xscreensaverWindow` is the value of
// $XSCREENSAVER_WINDOW (null when unset). Raises Exception for a window id
// that is not a decimal or 0x-hexadecimal number of at most 32 bits.
std::optional<THostWindowRequest> ParseHostWindowRequest(const std::vector<std::string>& args,
                                                        const char* xscreensaverWindow);

// A window id: decimal, or hexadecimal after "0x" / "0X"; nothing otherwise.
std::optional<std::uint32_t> ParseWindowId(const std::string& text);

}  // namespace vantorel
