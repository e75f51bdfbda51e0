// Line-based parser and editor of profile files (INI texts).
#include "platform/ProfileFile.h"

#include <vector>

namespace vantorel::profile {

namespace {

// Reads and edits single values in the text of a profile file without touching the rest of it.
// Lines splits the text into classified records, FindSection narrows them to one section and
// FindKey to one line; GetValue and SetValue both start from there. The records hold offsets and
// views into the caller's text, which must stay alive and unchanged while they are used. SetValue
// builds a new string from pieces of the old one, so comments, blank lines and other keys keep
// their bytes.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, independent of the locale; bytes of other characters must match
// exactly.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

enum class LineKind { Other, Section, Key };

// One line of the file: where its text lies and where its line ending ends.
struct Line {
    // At the start of the file this includes a byte order mark, which the name and value leave
    // out.
    std::size_t Begin = 0;    // first byte of the text
    std::size_t End = 0;      // one past the text (before "\r\n" or "\n")
    std::size_t Next = 0;     // first byte of the next line
    LineKind Kind = LineKind::Other;
    std::string_view Name;    // section name or key
    std::string_view Value;   // raw value text of a key line
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// For "Key = a b\r\n" at 0, End is 9 and Next is 11; the name is "Key" and the value " a b", its
// blank left for GetValue to trim.
Line Classify(std::string_view content, std::size_t begin) {
    Line line;
    line.Begin = begin;
    std::size_t newline = content.find('\n', begin);
    line.Next = newline == std::string_view::npos ? content.size() : newline + 1;
    line.End = newline == std::string_view::npos ? content.size() : newline;
    if (line.End > begin && content[line.End - 1] == '\r') --line.End;

    std::string_view text = content.substr(begin, line.End - begin);
    if (begin == 0 && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::string_view body = Trim(text);
    if (body.empty() || body.front() == ';') return line;
    if (body.front() == '[') {
        body.remove_prefix(1);
        line.Kind = LineKind::Section;
        // Without a closing bracket, find gives npos and the whole rest of the line becomes the
        // name.
        line.Name = Trim(body.substr(0, body.find(']')));
        return line;
    }
    line.Kind = LineKind::Key;
    std::size_t equals = body.find('=');
    // A line without an equals sign still counts as a key, with an empty value.
    if (equals == std::string_view::npos) {
        line.Name = body;
    } else {
        line.Name = Trim(body.substr(0, equals));
        line.Value = body.substr(equals + 1);
    }
    return line;
}

std::vector<Line> Lines(std::string_view content) {
    std::vector<Line> lines;
    for (std::size_t at = 0; at < content.size();) {
        lines.push_back(Classify(content, at));
        at = lines.back().Next;
    }
    return lines;
}

// Index range [first, last) of the first section called `section`, header at first - 1.
struct SectionRange {
    std::size_t Header;
    std::size_t First;
    std::size_t Last;
};

// Only the first section of that name counts; keys under a later duplicate are not found.
std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].Kind != LineKind::Section || !SameName(lines[i].Name, section)) continue;
        std::size_t last = i + 1;
        while (last < lines.size() && lines[last].Kind != LineKind::Section) ++last;
        return SectionRange{i, i + 1, last};
    }
    return std::nullopt;
}

// The first of several equal keys wins, for reading and for replacing alike.
std::optional<std::size_t> FindKey(const std::vector<Line>& lines, const SectionRange& range, std::string_view key) {
    for (std::size_t i = range.First; i < range.Last; ++i) {
        if (lines[i].Kind == LineKind::Key && SameName(lines[i].Name, key)) return i;
    }
    return std::nullopt;
}

// The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

std::string_view LineEnding(std::string_view content) {
    // The first line break decides for the whole file; a text without any gets "\n".
    std::size_t newline = content.find('\n');
    if (newline != std::string_view::npos && newline > 0 && content[newline - 1] == '\r') return "\r\n";
    return "\n";
}

// Ends an unfinished last line; a carriage return left there becomes its CRLF.
void FinishLastLine(std::string& out, std::string_view eol) {
    if (out.empty() || out.back() == '\n') return;
    out.append(out.back() == '\r' ? "\n" : eol);
}

}  // namespace

std::optional<std::string> GetValue(std::string_view content, std::string_view section, std::string_view key) {
    auto lines = Lines(content);
    auto range = FindSection(lines, section);
    if (!range) return std::nullopt;
    auto index = FindKey(lines, *range, Trim(key));
    if (!index) return std::nullopt;

    std::string_view value = Trim(lines[*index].Value);
    // One matching pair of quotes is removed after trimming, so blanks inside it survive. The
    // length test leaves a lone quote as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    value = value.substr(0, value.find('\0'));
    if (value.size() > kMaxValueLength) value = value.substr(0, kMaxValueLength);
    return std::string(value);
}

std::optional<std::string> SetValue(std::string_view content, std::string_view section, std::string_view key,
                                    std::string_view value) {
    key = Trim(key);
    section = Trim(section);
    // Refuses text that would not read back as the same entry: an equals sign would split the key,
    // a leading bracket or semicolon would change the line's kind, and a line break would start
    // another line.
    if (key.empty() || key.find('=') != key.npos || key.front() == '[' || key.front() == ';' ||
        HasLineBreakOrNul(key) || HasLineBreakOrNul(section) || section.find(']') != section.npos ||
        HasLineBreakOrNul(value)) {
        return std::nullopt;
    }
    const std::string_view eol = LineEnding(content);
    std::string keyLine = std::string(key) + "=" + std::string(value);

    auto lines = Lines(content);
    auto range = FindSection(lines, section);
    std::string out;
    // The 8 covers two brackets and up to three two-byte line endings.
    out.reserve(content.size() + keyLine.size() + section.size() + 8);

    if (!range) {
        out.append(content);
        FinishLastLine(out, eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(keyLine).append(eol);
        return out;
    }
    if (auto index = FindKey(lines, *range, key)) {
        const Line& line = lines[*index];
        std::size_t begin = line.Begin;
        if (begin == 0 && content.starts_with(kByteOrderMark)) begin = kByteOrderMark.size();
        // Replaces the line's text, including its indentation and the old spelling of the key, but
        // keeps its line ending and any byte order mark.
        out.append(content.substr(0, begin)).append(keyLine).append(content.substr(line.End));
        return out;
    }
    // After the section's last key line, or after its header when it has none.
    std::size_t after = range->Header;
    // Blank lines and comments at the section's end stay behind the new key: adding y=2 to
    // "[A]\nx=1\n\n[B]\n" gives "[A]\nx=1\ny=2\n\n[B]\n".
    for (std::size_t i = range->First; i < range->Last; ++i) {
        if (lines[i].Kind == LineKind::Key) after = i;
    }
    const Line& anchor = lines[after];
    out.append(content.substr(0, anchor.Next));
    // Needed when the anchor is the file's last line and has no line break; otherwise the new key
    // would run on from its text.
    FinishLastLine(out, eol);
    out.append(keyLine).append(eol);
    out.append(content.substr(anchor.Next));
    return out;
}

}  // namespace vantorel::profile
