// The profile-file service: reading and writing one key of an INI text with
// the semantics of the Windows profile functions, on the file's bytes. Other
// lines are kept byte for byte, line endings included.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel::profile {

// The longest value text a read gives (the 2048-character buffer less its NUL).
inline constexpr std::size_t kMaxValueLength = 2047;

// The value of `key` in `section`: blanks around it removed, one pair of
// matching quotes dropped, cut at a NUL and to kMaxValueLength. Section and key
// match without regard to letter case; the first section and the first key of
// that name count. Nothing when the section or the key is absent.
std::optional<std::string> GetValue(std::string_view content, std::string_view section, std::string_view key);

// The content with `key` set to `value`: replaced where the key stands, else
// added after the section's last key, else the section added at the end.
// Nothing when the names or the value cannot be written as one line (a line
// break or NUL in any of them, "=" in the key, "]" in the section, an empty key).
std::optional<std::string> SetValue(std::string_view content, std::string_view section, std::string_view key,
                                    std::string_view value);

}  // namespace vantorel::profile
