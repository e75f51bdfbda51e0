// X client messages over XCB.
#include "platform/x11/XcbClientMessage.h"

#include <cstdlib>
#include <cstring>

namespace vantorel::x11 {

// Looks up atoms by name, reads client messages out of received events and sends them to windows.
// InternAtom and SendClientMessage each block for a round trip to the server and report a null or
// broken connection as failure, while AsClientMessage works on the event alone. TClientMessage
// carries the window, type and data in both directions.
xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name) {
    if (!connection || xcb_connection_has_error(connection)) return XCB_ATOM_NONE;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

std::optional<TClientMessage> AsClientMessage(const xcb_generic_event_t* event) {
    // The high bit says the event came from a SendEvent request.
    if (!event || (event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return std::nullopt;
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
    TClientMessage result;
    result.Window = message->window;
    result.Type = message->type;
    // Data of format 8 or 16 is not reinterpreted: the message is still returned, with its five
    // values left at zero.
    if (message->format == 32) {
        for (std::size_t i = 0; i < result.Data.size(); ++i) result.Data[i] = message->data.data32[i];
    }
    return result;
}

bool SendClientMessage(xcb_connection_t* connection, const TClientMessage& message) {
    if (!connection || xcb_connection_has_error(connection)) return false;
    xcb_client_message_event_t event;
    // All 32 bytes of the event are sent, so the sequence field, which nothing below sets, must
    // not carry whatever was on the stack.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = message.Window;
    event.type = message.Type;
    for (std::size_t i = 0; i < message.Data.size(); ++i) event.data.data32[i] = message.Data[i];
    // An empty event mask sends the event to the client that created the window.
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, message.Window, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char*>(&event)));
    if (error) {
        std::free(error);
        return false;
    }
    return true;
}

}  // namespace vantorel::x11
