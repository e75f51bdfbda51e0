// The current user's registry on a POSIX desktop: a REGEDIT4 text file,
// $XDG_CONFIG_HOME/vantorel02/user.reg, read only and read afresh at every
// question, so that a change shows at the next close attempt.
//
//     REGEDIT4
//     [HKEY_CURRENT_USER\Control Panel\Desktop]
//     "ScreenSaveUsePassword"=dword:00000001
//
// Values: dword:XXXXXXXX, "text" (\\ and \" escaped), hex:01,02 and
// hex(N):.. (lines may go on after a trailing "\"); hex(4) with exactly four
// bytes is a 32-bit integer, as its type says, every other hex value binary.
// "Name"=- and [-KEY] lines delete. Blank lines and ';' comments are skipped,
// CRLF line ends read as LF, keys and names match without regard to case,
// and a later value of the same name replaces an earlier one. Keys of other
// roots and lines that do not parse are skipped. A file that is not one (no
// "REGEDIT4" first line, NUL bytes, larger than 1 MiB, not a regular file, or
// unreadable) holds no key, and reading it prints one line on standard error
// that says why and that the saver will close without a password. The parse
// takes time and memory in proportion to the file.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace vantorel::posix {

// What a registry file holds, keys and names in lower case.
struct TRegistryFileContents {
    bool Valid = false;               // a REGEDIT4 file: its root key exists
    std::string Problem;              // why the text is no registry file (empty when Valid)
    std::set<std::string> Keys;       // paths below HKEY_CURRENT_USER; their parents exist too
    std::map<std::string, std::map<std::string, TRegistryValue>> Values;

    // The file opened this key or one below it (the root is always there).
    bool KeyExists(const std::string& keyPath) const;
    std::optional<TRegistryValue> Value(const std::string& keyPath, const std::string& name) const;

    bool HasKey(const std::string& normalKey) const;  // KeyExists on a lower-case path
    void DeleteKey(const std::string& normalKey);      // the key, its subkeys and their values
};

inline constexpr std::size_t kMaxRegistryFileSize = 1 << 20;

TRegistryFileContents ParseRegistryFile(std::string_view text);

class RegistryFile final : public IRegistry {
public:
    // The user's file: ConfigFolder()/user.reg.
    RegistryFile();
    explicit RegistryFile(std::string path) : path_(std::move(path)) {}

    bool KeyExists(const std::string& keyPath) override;
    std::optional<TRegistryValue> ReadValue(const std::string& keyPath, const std::string& name) override;

private:
    TRegistryFileContents Read() const;
    std::string path_;
};

}  // namespace vantorel::posix
