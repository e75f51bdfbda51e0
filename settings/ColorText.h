// Colour text: an identifier of the colour identifier table ("clNavy") or
// "$" and eight upper-case hexadecimal digits.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/Types.h"

namespace vantorel {

struct ColorIdent {
    TColor Value;
    std::string_view Name;
};

// The 42 rows, in the order they are searched.
std::span<const ColorIdent> ColorIdentifiers();

std::string ColorToString(TColor colour);
// The colour a text names; EConvertError "'<text>' is not a valid integer value" otherwise.
TColor StringToColor(const std::string& text);

}  // namespace vantorel
