// Input events that another client made up: the X server marks every event
// that a SendEvent request delivers, so that a key or a button another
// program sends can be told from the user's own.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

namespace vantorel::x11 {

// True for a key, button or pointer-motion event that a SendEvent request delivered.
bool IsSentInput(const xcb_generic_event_t* event);

}  // namespace vantorel::x11
