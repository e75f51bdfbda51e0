// Colour constants (the 16 fixed colours, clNone and the 25 Windows system
// colours), system-colour resolution and conversion to our 32-bit pixel.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace vantorel {

// One pixel of every surface: 0x00RRGGBB in a 32-bit word, that is the bytes
// B, G, R, X in memory on a little-endian machine (Qt's QImage::Format_RGB32,
// a Win32 32-bit DIB). The X byte is kept 0 by everything that writes pixels.
using TPixel = std::uint32_t;

// The value of system colour `index`: 0x80000000 + index.
constexpr TColor SystemColor(std::uint8_t index) {
    return static_cast<TColor>(0x80000000u | index);
}
constexpr bool IsSystemColor(TColor color) { return color < 0; }

inline constexpr int SystemColorCount = 25;

// Fixed colours, 0x00BBGGRR.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;

// System colours, by Windows system-colour index.
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);

// A system colour becomes its plain value (an index beyond the table gives
// black, as GetSysColor does); any other value is returned unchanged.
TColor ColorToRGB(TColor color);

// A colour as a pixel (system colours resolved); the top byte is dropped.
TPixel ColorToPixel(TColor color);

// A pixel as a plain colour 0x00BBGGRR.
constexpr TColor PixelToColor(TPixel pixel) {
    return static_cast<TColor>(((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu));
}

}  // namespace vantorel
