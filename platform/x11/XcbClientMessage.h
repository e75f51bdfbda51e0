// X client messages: atoms by name, sending a client message to a window, and
// recognising one among the events a connection receives. Another process
// talks to a running saver window this way (a close attempt).
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantorel::x11 {

// The atom of the name, made when it does not exist yet; XCB_ATOM_NONE on failure.
xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name);

struct TClientMessage {
    xcb_window_t Window = XCB_WINDOW_NONE;
    xcb_atom_t Type = XCB_ATOM_NONE;
    std::array<std::uint32_t, 5> Data{};  // the 32-bit view of the message's data
};

// The client message that `event` is, if it is one (sent or not).
std::optional<TClientMessage> AsClientMessage(const xcb_generic_event_t* event);

// Sends a client message (format 32) of the type to the window's creator;
// false when the window does not exist or the request failed.
bool SendClientMessage(xcb_connection_t* connection, const TClientMessage& message);

}  // namespace vantorel::x11
