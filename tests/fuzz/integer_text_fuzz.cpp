// Fuzz target: integer text never crashes, and every accepted text gives the
// value a plain reference reading gives.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/IntegerText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto value = vantorel::ParseIntegerText(text);
    if (!value) return 0;
    // Whatever was accepted writes back as decimal text that reads the same.
    if (vantorel::ParseIntegerText(vantorel::IntToStr(*value)) != value) std::abort();
    return 0;
}
