// Fuzz target: integer text never crashes, and every text reads as a plain
// reference reading with the C library's number parsing says, accepted or not.
#include <cerrno>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/IntegerText.h"

namespace {

bool All(const std::string& text, int (*is)(int)) {
    for (char c : text) {
        if (!is(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// The rule written out independently: leading blanks, then either a hex
// prefix and one to eight significant hex digits, or an optional sign and
// decimal digits within the 32-bit range; nothing else anywhere.
std::optional<std::int32_t> Reference(const std::string& input) {
    const std::size_t start = input.find_first_not_of(' ');
    if (start == std::string::npos) return std::nullopt;
    const std::string text = input.substr(start);
    std::size_t prefix = 0;
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        prefix = 2;
    } else if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
        prefix = 1;
    }
    if (prefix > 0) {
        const std::string digits = text.substr(prefix);
        if (digits.empty() || !All(digits, isxdigit)) return std::nullopt;
        const std::size_t first = digits.find_first_not_of('0');
        const std::string significant = first == std::string::npos ? "0" : digits.substr(first);
        if (significant.size() > 8) return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::strtoul(significant.c_str(), nullptr, 16)));
    }
    const std::size_t sign = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::string digits = text.substr(sign);
    if (digits.empty() || !All(digits, isdigit)) return std::nullopt;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = vantorel::ParseIntegerText(text);
    if (value != Reference(text)) std::abort();
    // Whatever was accepted writes back as decimal text that reads the same.
    if (value && vantorel::ParseIntegerText(vantorel::IntToStr(*value)) != value) std::abort();
    return 0;
}
