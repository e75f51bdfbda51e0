// Integer text: the one syntax for integers read from text (profile values,
// numeric colour texts, window-handle arguments).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// The value of an integer text, or nothing when the text is not integer text.
std::optional<std::int32_t> ParseIntegerText(std::string_view text);

// StrToInt: the value, or EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);

// Decimal text: "-" before negative values, no "+", no leading zeros.
std::string IntToStr(std::int32_t value);

// The message of a failed conversion.
std::string InvalidIntegerMessage(const std::string& text);

}  // namespace vantorel
