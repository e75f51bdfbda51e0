// Integer text: leading spaces, then a decimal number in the 32-bit range or a
// hexadecimal number of at most eight significant digits after "$", "x", "X",
// "0x" or "0X", with nothing after the digits.
#include "platform/IntegerText.h"

#include "platform/Exceptions.h"

namespace vantorel {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The digits are a 32-bit pattern, so "FFFFFFFF" gives -1 and "80000000" the lowest integer. A
// sign is not a hex digit and is refused.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        // Leading zeros do not count towards the eight digits: "000000001F" is 31, while a ninth
        // significant digit is refused before the shift could push bits out.
        if (significant > 0 || d != 0) ++significant;
        if (significant > 8) return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps value small enough that the next multiplication cannot
        // overflow 64 bits, however long the text.
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // A prefix with no digits after it gives nothing. Prefixes are looked for before any sign, so
    // "-$10" goes to ParseDecimal and fails at the "$".
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') return ParseHex(text.substr(1));
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return ParseHex(text.substr(2));
    return ParseDecimal(text);
}

std::string InvalidIntegerMessage(const std::string& text) { return "'" + text + "' is not a valid integer value"; }

std::int32_t StrToInt(const std::string& text) {
    if (auto value = ParseIntegerText(text)) return *value;
    // The message quotes the text as it was passed in, leading spaces included.
    throw EConvertError(InvalidIntegerMessage(text));
}

std::string IntToStr(std::int32_t value) { return std::to_string(value); }

}  // namespace vantorel
