// Name lookup over the resource table that the build generates from assets/.
#include "platform/Resources.h"

#include <algorithm>

namespace vantorel {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

std::span<const std::uint8_t> FindResource(std::string_view name) {
    for (const TResourceEntry* entry : BuiltInResources())
        if (SameName(entry->Name, name)) return {entry->Data, entry->Size};
    return {};
}

}  // namespace vantorel
