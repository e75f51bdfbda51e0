// The REGEDIT4 registry file: its parser and the read-only registry over it.
#include "platform/posix/RegistryFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/posix/RegularFile.h"
#include "platform/posix/UserPaths.h"

namespace vantorel::posix {

namespace {

// Answers registry queries from a text file: Read fetches the file, ParseRegistryFile turns its
// lines into a sorted set of key paths and a map of values per key, and the lookups search those.
// Lines apply in file order, so a later one can overwrite or delete what an earlier one set. Key
// paths and value names are kept in lower case and must be normalised the same way for a lookup.
// Paths are relative to this root, which is itself the empty path; keys of other roots are
// ignored.
constexpr std::string_view kRoot = "hkey_current_user";

// Folds ASCII letters only, whatever the locale; other bytes pass unchanged, so names with other
// letters match only when those bytes are the same.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The carriage return counts as a blank, so files with CRLF line ends parse like those with plain
// newlines.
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

// Returns -1 for anything else, which the callers turn into a parse failure.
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
        // Drops the backslash and takes the next character as it is, so an escaped quote does not
        // end the text. A lone backslash at the very end is kept, but the text is then unclosed
        // and fails.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return std::nullopt;
}

// 1 to 8 hex digits and nothing else.
std::optional<std::uint32_t> Dword(std::string_view digits) {
    // Eight digits are exactly 32 bits, so the shift below cannot push any out.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        // "1f" goes from 1 to 1 * 16 + 15 = 31.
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
        // An empty item refuses the whole list, as in "01,,02" or after a trailing comma; the
        // limit of two digits keeps each value within a byte.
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
    // Returned with `ok` still true: that is how the caller tells a deletion from data that does
    // not parse.
    if (data == "-") return std::nullopt;
    if (!data.empty() && data.front() == '"') {
        std::size_t at = 0;
        auto text = Quoted(data, at);
        // Anything but blanks after the closing quote spoils the value.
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
        // Plain "hex:" has no type in parentheses and keeps this one.
        std::optional<std::uint32_t> type = 3;  // REG_BINARY
        if (!rest.empty() && rest.front() == '(') {
            const std::size_t close = rest.find(')');
            // The type is itself in hex digits. Without a closing parenthesis it becomes empty,
            // and the test below refuses the data.
            type = close == std::string_view::npos ? std::nullopt : Dword(rest.substr(1, close - 1));
            rest = close == std::string_view::npos ? std::string_view{} : rest.substr(close + 1);
        }
        if (type && !rest.empty() && rest.front() == ':') {
            if (auto bytes = HexBytes(rest.substr(1))) {
                // hex(4):10,01,00,00 gives 0x10 + 0x01 * 256 = 272. Type 4 with another number of
                // bytes, and every other type, is kept as raw bytes.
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
    // Each branch above that succeeds has returned, so whatever arrives here failed to parse.
    ok = false;
    return std::nullopt;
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
    // The last bracket closes the key, so a key name may itself contain "]". Only blanks may
    // follow it.
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos || !Trim(line.substr(close + 1)).empty()) return key;
    // The caller passes only lines that begin with "[", so the bracket found is at position 1 or
    // later and the length cannot wrap.
    std::string_view name = line.substr(1, close - 1);
    if (!name.empty() && name.front() == '-') {
        key.Delete = true;
        name.remove_prefix(1);
    }
    const std::size_t slash = name.find('\\');
    // Without a backslash the whole name is compared. Another root returns with Valid still false,
    // and the values under it are then skipped.
    if (Lower(name.substr(0, slash)) != kRoot) return key;
    key.Path = slash == std::string_view::npos ? std::string{} : NormalKey(name.substr(slash));
    key.Valid = true;
    return key;
}

// Two overloads give the path of an entry, so that EraseKeyAndBelow works on the set of keys and
// on the map of values alike.
const std::string& KeyOf(const std::string& key) { return key; }
template <typename Value>
const std::string& KeyOf(const std::pair<const std::string, Value>& entry) {
    return entry.first;
}

// The entries of a map or set keyed by path that are `path` or lie below it.
template <typename Container>
void EraseKeyAndBelow(Container& container, const std::string& path) {
    // The key itself goes first and separately, because the prefix below ends in a backslash. That
    // backslash keeps siblings: deleting "a\b" removes "a\b\c" but not "a\bc".
    container.erase(path);
    const std::string below = path + "\\";
    // In sorted order all paths with the same prefix stand together, beginning at the lower bound,
    // so one range covers them.
    auto first = container.lower_bound(below);
    auto last = first;
    while (last != container.end() && KeyOf(*last).starts_with(below)) ++last;
    container.erase(first, last);
}

}  // namespace

bool TRegistryFileContents::HasKey(const std::string& key) const {
    // The root exists in every file, so it needs no entry in Keys.
    if (key.empty() || Keys.contains(key)) return true;
    const std::string below = key + "\\";
    const auto next = Keys.lower_bound(below);
    // A key also exists when only something below it was named: with "a\b\c" alone in Keys, "a\b"
    // is found too.
    return next != Keys.end() && next->starts_with(below);
}

// Removes a key with its subkeys and their values (the root cannot go); its
// parent stays.
void TRegistryFileContents::DeleteKey(const std::string& path) {
    if (path.empty()) return;
    const std::size_t slash = path.rfind('\\');
    const std::string parent = slash == std::string::npos ? std::string{} : path.substr(0, slash);
    // Asked before the erasing, because the parent may exist only through the key about to go. If
    // Keys holds just "a\b", deleting it would also lose "a", so "a" is then entered in its own
    // right.
    const bool parentStays = !parent.empty() && HasKey(parent);
    EraseKeyAndBelow(Keys, path);
    EraseKeyAndBelow(Values, path);
    if (parentStays) Keys.insert(parent);
}

bool TRegistryFileContents::KeyExists(const std::string& keyPath) const { return Valid && HasKey(NormalKey(keyPath)); }

// An empty name asks for the key's default value, which the parser stores under the empty name
// from "@" lines. A missing key and a missing value give the same empty answer.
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
    if (text.size() > kMaxRegistryFileSize) {
        contents.Problem = "it is larger than 1 MiB";
        return contents;
    }
    if (text.find('\0') != std::string_view::npos) {
        contents.Problem = "it holds a NUL byte";
        return contents;
    }
    // Drops a UTF-8 byte order mark, which would otherwise spoil the comparison of the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    std::vector<std::string_view> lines;
    // The "<=" lets the part after the last newline count as a line, even an empty one, and start
    // then passes the size and ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || Trim(lines[0]) != "REGEDIT4") {
        contents.Problem = "its first line is not REGEDIT4";
        return contents;
    }
    contents.Valid = true;

    // The values of the key that the last key line opened; none after a
    // deletion, a key of another root or a line that does not parse.
    std::map<std::string, TRegistryValue>* values = nullptr;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const KeyLine key = ParseKeyLine(line);
            // Cleared before the key is handled: DeleteKey may erase the map this points to, and
            // value lines after a bad or foreign key must not land in the previous one.
            values = nullptr;
            if (key.Valid && key.Delete) {
                contents.DeleteKey(key.Path);
            } else if (key.Valid) {
                if (!key.Path.empty()) contents.Keys.insert(key.Path);
                // Opening a key again continues its earlier values. The pointer stays good while
                // other keys are added, as std::map does not move its elements.
                values = &contents.Values[key.Path];
            }
            continue;
        }
        // A value line, with the lines it goes on to after a trailing "\".
        std::string joined(line);
        while (!joined.empty() && joined.back() == '\\' && i + 1 < lines.size()) {
            joined.pop_back();
            joined += Trim(lines[++i]);
        }
        if (!values || joined.empty()) continue;
        std::string name;
        std::size_t at = 0;
        // The name stays empty, which stands for the default value.
        if (joined.front() == '@') {
            at = 1;
        } else if (joined.front() == '"') {
            auto quoted = Quoted(joined, at);
            // A value line that does not parse is skipped by itself; the rest of the file still
            // counts.
            if (!quoted) continue;
            name = std::move(*quoted);
        } else {
            continue;
        }
        const std::string_view rest = Trim(std::string_view(joined).substr(at));
        if (rest.empty() || rest.front() != '=') continue;
        bool ok = true;
        auto value = ParseData(rest.substr(1), ok);
        // Data that does not parse leaves a value set by an earlier line untouched, whereas "-"
        // erases it below.
        if (!ok) continue;
        if (value) {
            (*values)[Lower(name)] = std::move(*value);
        } else {
            values->erase(Lower(name));
        }
    }
    return contents;
}

RegistryFile::RegistryFile() : path_(ConfigFolder() + "/user.reg") {}

// Reads and parses the file anew on every call and caches nothing, so two queries in a row may see
// different contents if the file changes between them.
TRegistryFileContents RegistryFile::Read() const {
    auto file = ReadRegularFile(path_, kMaxRegistryFileSize);
    std::string problem;
    switch (file.Status) {
        // Having no file is an ordinary state and gives empty contents without a message; the
        // other failures are reported on stderr.
        case FileReadStatus::Absent: return {};
        case FileReadStatus::Read: {
            auto contents = ParseRegistryFile(file.Bytes);
            if (contents.Valid) return contents;
            // The contents end with this block, so the reason is copied out for the message below.
            problem = contents.Problem;
            break;
        }
        case FileReadStatus::NotRegular: problem = "it is not a regular file"; break;
        case FileReadStatus::TooLarge: problem = "it is larger than 1 MiB"; break;
        case FileReadStatus::Failed: problem = std::string("it cannot be read: ") + std::strerror(file.Error); break;
    }
    std::fprintf(stderr, "vantorel02: %s cannot be used (%s); the saver will close without a password\n",
                 path_.c_str(), problem.c_str());
    return {};
}

bool RegistryFile::KeyExists(const std::string& keyPath) { return Read().KeyExists(keyPath); }

std::optional<TRegistryValue> RegistryFile::ReadValue(const std::string& keyPath, const std::string& name) {
    return Read().Value(keyPath, name);
}

}  // namespace vantorel::posix
