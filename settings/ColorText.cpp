// Colour text conversions over the colour identifier table.
#include "settings/ColorText.h"

#include <array>
#include <cstdio>

#include "platform/Exceptions.h"
#include "platform/IntegerText.h"

namespace vantorel {

namespace {

// Turns colours into text and back through one table of names, with numbers as the fallback.
// ColorToString prefers a table name and otherwise writes hexadecimal; StringToColor tries the
// names first and then ParseIntegerText, so it reads back what ColorToString writes. The helper
// here sets the top bit to mark an index as a system colour: index 15 gives 0x8000000F.
constexpr TColor System(int index) { return static_cast<TColor>(0x80000000u + static_cast<unsigned>(index)); }

// Plain colours hold blue in the highest of their three bytes and red in the lowest, so clRed is
// 0x0000FF.
constexpr std::array<ColorIdent, 42> kIdentifiers{{
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {System(0), "clScrollBar"},
    {System(1), "clBackground"},
    {System(2), "clActiveCaption"},
    {System(3), "clInactiveCaption"},
    {System(4), "clMenu"},
    {System(5), "clWindow"},
    {System(6), "clWindowFrame"},
    {System(7), "clMenuText"},
    {System(8), "clWindowText"},
    {System(9), "clCaptionText"},
    {System(10), "clActiveBorder"},
    {System(11), "clInactiveBorder"},
    {System(12), "clAppWorkSpace"},
    {System(13), "clHighlight"},
    {System(14), "clHighlightText"},
    {System(15), "clBtnFace"},
    {System(16), "clBtnShadow"},
    {System(17), "clGrayText"},
    {System(18), "clBtnText"},
    {System(19), "clInactiveCaptionText"},
    {System(20), "clBtnHighlight"},
    {System(21), "cl3DDkShadow"},
    {System(22), "cl3DLight"},
    {System(23), "clInfoText"},
    {System(24), "clInfoBk"},
    {0x1FFFFFFF, "clNone"},
}};

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The size test must come first because the loop indexes b by a's length. Nothing is trimmed, so
// "clNavy " with a trailing space does not match.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

}  // namespace

std::span<const ColorIdent> ColorIdentifiers() { return kIdentifiers; }

std::string ColorToString(TColor colour) {
    for (const auto& row : kIdentifiers) {
        if (row.Value == colour) return std::string(row.Name);
    }
    // Room for "$", eight digits and the closing zero, exactly ten characters; a longer format
    // would be cut.
    char text[10];
    std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(colour));
    return text;
}

TColor StringToColor(const std::string& text) {
    for (const auto& row : kIdentifiers) {
        if (SameIgnoringAsciiCase(text, row.Name)) return row.Value;
    }
    // Text that matches no row is tried as a number, which is how "$00400000" is read.
    if (auto value = ParseIntegerText(text)) return *value;
    throw EConvertError(InvalidIntegerMessage(text));
}

}  // namespace vantorel
