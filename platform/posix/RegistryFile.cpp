// The REGEDIT4 registry file: its parser and the read-only registry over it.
#include "platform/posix/RegistryFile.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/posix/UserPaths.h"

namespace vantorel::posix {

namespace {

constexpr std::string_view kRoot = "hkey_current_user";

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A key path as it is looked up: lower case, no backslashes at either end.
std::string NormalKey(std::string_view path) {
    const std::size_t first = path.find_first_not_of('\\');
    if (first == std::string_view::npos) return {};
    return Lower(path.substr(first, path.find_last_not_of('\\') - first + 1));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quoted text with \\ and \" escapes starting at text[at] == '"'; on
// success `at` is one past the closing quote.
std::optional<std::string> Quoted(std::string_view text, std::size_t& at) {
    std::string out;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            at = i + 1;
            return out;
        }
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return std::nullopt;
}

// 1 to 8 hex digits and nothing else.
std::optional<std::uint32_t> Dword(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return value;
}

// "01,02 ,ff" (an empty list too); each byte one or two hex digits.
std::optional<std::vector<std::uint8_t>> HexBytes(std::string_view list) {
    std::vector<std::uint8_t> bytes;
    list = Trim(list);
    if (list.empty()) return bytes;
    while (true) {
        const std::size_t comma = list.find(',');
        const std::string_view item = Trim(list.substr(0, comma));
        if (item.empty() || item.size() > 2) return std::nullopt;
        int value = 0;
        for (char c : item) {
            const int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            value = value * 16 + d;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
        if (comma == std::string_view::npos) return bytes;
        list = list.substr(comma + 1);
    }
}

// The data after "=": a value, or nothing when it is a deletion ("-") or
// does not parse (`ok` false).
std::optional<TRegistryValue> ParseData(std::string_view data, bool& ok) {
    ok = true;
    data = Trim(data);
    TRegistryValue value;
    if (data == "-") return std::nullopt;
    if (!data.empty() && data.front() == '"') {
        std::size_t at = 0;
        auto text = Quoted(data, at);
        if (text && Trim(data.substr(at)).empty()) {
            value.Kind = TRegistryValue::TKind::String;
            value.Text = std::move(*text);
            return value;
        }
    } else if (Lower(data.substr(0, 6)) == "dword:") {
        if (auto number = Dword(Trim(data.substr(6)))) {
            value.Kind = TRegistryValue::TKind::Dword;
            value.Dword = *number;
            return value;
        }
    } else if (Lower(data.substr(0, 3)) == "hex") {
        std::string_view rest = data.substr(3);
        std::optional<std::uint32_t> type = 3;  // REG_BINARY
        if (!rest.empty() && rest.front() == '(') {
            const std::size_t close = rest.find(')');
            type = close == std::string_view::npos ? std::nullopt : Dword(rest.substr(1, close - 1));
            rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
        }
        if (type && !rest.empty() && rest.front() == ':') {
            if (auto bytes = HexBytes(rest.substr(1))) {
                if (*type == 4 && bytes->size() == 4) {  // REG_DWORD, little-endian
                    value.Kind = TRegistryValue::TKind::Dword;
                    value.Dword = std::uint32_t{(*bytes)[0]} | std::uint32_t{(*bytes)[1]} << 8 |
                                  std::uint32_t{(*bytes)[2]} << 16 | std::uint32_t{(*bytes)[3]} << 24;
                } else {
                    value.Kind = TRegistryValue::TKind::Binary;
                    value.Bytes = std::move(*bytes);
                }
                return value;
            }
        }
    }
    ok = false;
    return std::nullopt;
}

void AddKey(TRegistryFileContents& contents, const std::string& path) {
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) {
        contents.Keys.insert(path.substr(0, at));
    }
    contents.Keys.insert(path);
}

// A key line: the key it opens (a path below the root) or deletes; neither
// for another root or a line that does not parse.
struct KeyLine {
    bool Valid = false;
    bool Delete = false;
    std::string Path;
};

KeyLine ParseKeyLine(std::string_view line) {
    KeyLine key;
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || !Trim(line.substr(close + 1)).empty()) return key;
    std::string_view name = line.substr(1, close - 1);
    if (!name.empty() && name.front() == '-') {
        key.Delete = true;
        name.remove_prefix(1);
    }
    const std::size_t slash = name.find('\\');
    if (Lower(name.substr(0, slash)) != kRoot) return key;
    key.Path = slash == std::string_view::npos ? std::string{} : NormalKey(name.substr(slash));
    key.Valid = true;
    return key;
}

// Removes a key with its subkeys and their values (the root cannot go).
void DeleteKey(TRegistryFileContents& contents, const std::string& path) {
    if (path.empty()) return;
    const std::string below = path + "\\";
    const auto gone = [&](const std::string& key) { return key == path || key.starts_with(below); };
    std::erase_if(contents.Keys, gone);
    std::erase_if(contents.Values, [&](const auto& entry) { return gone(entry.first); });
}

}  // namespace

bool TRegistryFileContents::KeyExists(const std::string& keyPath) const {
    const std::string key = NormalKey(keyPath);
    return Valid && (key.empty() || Keys.contains(key));
}

std::optional<TRegistryValue> TRegistryFileContents::Value(const std::string& keyPath, const std::string& name) const {
    if (!Valid) return std::nullopt;
    const auto key = Values.find(NormalKey(keyPath));
    if (key == Values.end()) return std::nullopt;
    const auto value = key->second.find(Lower(name));
    if (value == key->second.end()) return std::nullopt;
    return value->second;
}

TRegistryFileContents ParseRegistryFile(std::string_view text) {
    TRegistryFileContents contents;
    if (text.size() > kMaxRegistryFileSize || text.find('\0') != std::string_view::npos) return contents;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || Trim(lines[0]) != "REGEDIT4") return contents;
    contents.Valid = true;

    std::optional<std::string> section;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const KeyLine key = ParseKeyLine(line);
            section.reset();
            if (key.Valid && key.Delete) {
                DeleteKey(contents, key.Path);
            } else if (key.Valid) {
                if (!key.Path.empty()) AddKey(contents, key.Path);
                section = key.Path;
            }
            continue;
        }
        // A value line, with the lines it goes on to after a trailing "\".
        std::string joined(line);
        while (!joined.empty() && joined.back() == '\\' && i + 1 < lines.size()) {
            joined.pop_back();
            joined += Trim(lines[++i]);
        }
        if (!section) continue;
        std::string name;
        std::size_t at = 0;
        if (joined.front() == '@') {
            at = 1;
        } else if (joined.front() == '"') {
            auto quoted = Quoted(joined, at);
            if (!quoted) continue;
            name = std::move(*quoted);
        } else {
            continue;
        }
        const std::string_view rest = Trim(std::string_view(joined).substr(at));
        if (rest.empty() || rest.front() != '=') continue;
        bool ok = true;
        auto value = ParseData(rest.substr(1), ok);
        if (!ok) continue;
        auto& values = contents.Values[*section];
        if (value) {
            values[Lower(name)] = std::move(*value);
        } else {
            values.erase(Lower(name));
        }
    }
    return contents;
}

RegistryFile::RegistryFile() : path_(ConfigFolder() + "/user.reg") {}

TRegistryFileContents RegistryFile::Read() const {
    std::error_code error;
    // Only a regular file of a sane size is read: a FIFO or a device never blocks the saver.
    if (!std::filesystem::is_regular_file(path_, error)) return {};
    const auto size = std::filesystem::file_size(path_, error);
    if (error || size > kMaxRegistryFileSize) return {};
    std::ifstream in(path_, std::ios::binary);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return ParseRegistryFile(bytes);
}

bool RegistryFile::KeyExists(const std::string& keyPath) { return Read().KeyExists(keyPath); }

std::optional<TRegistryValue> RegistryFile::ReadValue(const std::string& keyPath, const std::string& name) {
    return Read().Value(keyPath, name);
}

}  // namespace vantorel::posix
