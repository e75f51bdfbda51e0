// Window messages and input values of the message loop: message numbers,
// the posted message record, shift state and mouse buttons.
#pragma once

#include <cstdint>

namespace vantorel {

// Names a form's window towards the backend and in posted messages; 0 is none.
using TWindowId = std::uint32_t;

// The first message number free for a program's own messages.
inline constexpr std::uint32_t WM_USER = 0x0400;
// Sent to every form when the monitors changed (TEventKind::DisplayChange);
// wParam and lParam are 0.
inline constexpr std::uint32_t WM_DISPLAYCHANGE = 0x007E;

// A message posted to a form: dispatched by its number to the form's handler.
struct TMessage {
    TWindowId Window = 0;
    std::uint32_t Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
};

// Keys and buttons held during an input event.
using TShiftState = std::uint8_t;
inline constexpr TShiftState ssShift = 0x01;
inline constexpr TShiftState ssAlt = 0x02;
inline constexpr TShiftState ssCtrl = 0x04;
inline constexpr TShiftState ssLeft = 0x08;
inline constexpr TShiftState ssRight = 0x10;
inline constexpr TShiftState ssMiddle = 0x20;

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

}  // namespace vantorel
