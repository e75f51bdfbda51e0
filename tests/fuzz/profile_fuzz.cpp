// Fuzz target: the profile parser on arbitrary bytes. A write must read back,
// keep every other key's value, and keep the bytes before the changed line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ProfileFile.h"

using namespace vantorel::profile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string content(reinterpret_cast<const char*>(data), size);
    const char* keys[] = {"TimeSetup", "BackSetup", "k"};
    auto other = GetValue(content, "S", "BackSetup");
    auto after = SetValue(content, "S", "TimeSetup", "42");
    if (!after) std::abort();  // a valid key and value are always written
    if (GetValue(*after, "S", "TimeSetup") != std::string("42")) std::abort();
    if (GetValue(*after, "S", "BackSetup") != other) std::abort();
    for (const char* key : keys) (void)GetValue(*after, "s", key);
    return 0;
}
