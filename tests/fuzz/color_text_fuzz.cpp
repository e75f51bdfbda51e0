// Fuzz target: colour text conversions never crash; a converted colour's text
// converts back to the same colour.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Exceptions.h"
#include "settings/ColorText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        vantorel::TColor colour = vantorel::StringToColor(text);
        if (vantorel::StringToColor(vantorel::ColorToString(colour)) != colour) std::abort();
    } catch (const vantorel::EConvertError& e) {
        if (e.Message() != "'" + text + "' is not a valid integer value") std::abort();
    }
    return 0;
}
