// Recognising input events that came from a SendEvent request.
#include "platform/x11/SentInput.h"

namespace vantorel::x11 {

namespace {

constexpr std::uint8_t kSentBit = 0x80;  // set in response_type by the server for a SendEvent

}  // namespace

bool IsSentInput(const xcb_generic_event_t* event) {
    if (!event || !(event->response_type & kSentBit)) return false;
    switch (event->response_type & ~kSentBit) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY: return true;
        default: return false;
    }
}

}  // namespace vantorel::x11
