// Fuzz target: the REGEDIT4 reader on arbitrary bytes. Every key it keeps
// exists with its parents, every value it keeps reads back, and a file with a
// NUL byte or without the REGEDIT4 line holds nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/posix/RegistryFile.h"

using vantorel::posix::ParseRegistryFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto contents = ParseRegistryFile(text);
    if (!contents.Valid) {
        if (contents.Problem.empty() || !contents.Keys.empty() || !contents.Values.empty()) std::abort();
        return 0;
    }
    if (text.find('\0') != std::string_view::npos || !contents.KeyExists("")) std::abort();
    for (const std::string& key : contents.Keys) {
        if (!contents.KeyExists(key)) std::abort();
        for (std::size_t at = key.find('\\'); at != std::string::npos; at = key.find('\\', at + 1)) {
            if (!contents.KeyExists(key.substr(0, at))) std::abort();
        }
    }
    for (const auto& [key, values] : contents.Values) {
        for (const auto& [name, value] : values) {
            const auto read = contents.Value(key, name);
            if (!read || read->Kind != value.Kind) std::abort();
        }
    }
    (void)contents.Value("Control Panel\\Desktop", "ScreenSaveUsePassword");
    return 0;
}
