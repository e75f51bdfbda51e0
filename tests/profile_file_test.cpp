// The profile-file service on byte strings: what a read finds, what a write
// changes, and that hostile content never breaks either.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "platform/ProfileFile.h"

namespace vantorel::profile {
namespace {

// An empty optional means that the key was not found, which differs from a key with an empty
// value.
struct ReadCase {
    const char* Name;
    std::string Content;
    const char* Section;
    const char* Key;
    std::optional<std::string> Value;
};

TEST(ProfileRead, FindsValuesAsTheWindowsServiceDoes) {
    const std::string bom = "\xEF\xBB\xBF";
    // Points that are easy to miss: a key without an equals sign exists with an empty value, a
    // header without its closing bracket still opens the section, and a second section of the same
    // name does not override the first. The NUL case passes its length, 12, because a plain
    // literal would end at the NUL.
    const ReadCase cases[] = {
        {"plain", "[S]\nk=v\n", "S", "k", "v"},
        {"case of names", "[sEcTiOn]\nKeY=v\n", "Section", "key", "v"},
        {"blanks trimmed", "  [ S ]  \n \t k \t=  a b \t\n", "S", "k", "a b"},
        {"empty value", "[S]\nk=\n", "S", "k", ""},
        {"no equals sign", "[S]\nk\n", "S", "k", ""},
        {"absent key", "[S]\nother=1\n", "S", "k", std::nullopt},
        {"absent section", "[T]\nk=1\n", "S", "k", std::nullopt},
        {"key before any section", "k=1\n[S]\n", "S", "k", std::nullopt},
        {"one pair of quotes dropped", "[S]\nk=\"a b\"\n", "S", "k", "a b"},
        {"single quotes", "[S]\nk='x'\n", "S", "k", "x"},
        {"unmatched quote kept", "[S]\nk=\"x\n", "S", "k", "\"x"},
        {"equals in value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"crlf", "[S]\r\nk=v\r\n", "S", "k", "v"},
        {"no final newline", "[S]\nk=v", "S", "k", "v"},
        {"comment line", "[S]\n;k=1\nk=2\n", "S", "k", "2"},
        {"first key wins", "[S]\nk=1\nk=2\n", "S", "k", "1"},
        {"first section wins", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "1"},
        {"byte-order mark", bom + "[S]\nk=v\n", "S", "k", "v"},
        {"NUL cuts the value", std::string("[S]\nk=ab\0cd\n", 12), "S", "k", "ab"},
        {"unclosed header", "[S\nk=v\n", "S", "k", "v"},
        {"other section ends ours", "[S]\n[T]\nk=v\n", "S", "k", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(GetValue(c.Content, c.Section, c.Key), c.Value) << c.Name;
}

TEST(ProfileRead, CutsLongValuesToTheBuffer) {
    // The value is 1,048,576 characters long. It is cut to the limit and still returned, not
    // treated as absent.
    std::string content = "[S]\nk=" + std::string(1 << 20, 'x') + "\n";
    auto value = GetValue(content, "S", "k");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->size(), kMaxValueLength);
}

struct WriteCase {
    const char* Name;
    std::string Before;
    const char* Key;
    const char* Value;
    std::string After;
};

TEST(ProfileWrite, ChangesOnlyTheKeysLine) {
    const std::string bom = "\xEF\xBB\xBF";
    // A replaced line is written anew with the caller's spelling, so "K = old" becomes "k=7",
    // while its line end stays. A new key goes after the section's last key, before the blank
    // lines that follow. A key above the first header belongs to no section and is left alone. A
    // lone carriage return at the end is completed to CR LF, and the added line then takes the
    // file's own style, CR LF or LF.
    const WriteCase cases[] = {
        {"new file", "", "k", "1", "[S]\nk=1\n"},
        {"replace in place", "a\n[S]\nk=old\nz=2\n", "k", "new", "a\n[S]\nk=new\nz=2\n"},
        {"replace keeps crlf", "[S]\r\nK = old\r\nz=2\r\n", "k", "7", "[S]\r\nk=7\r\nz=2\r\n"},
        {"add after last key", "[S]\na=1\n\n[T]\nb=2\n", "k", "v", "[S]\na=1\nk=v\n\n[T]\nb=2\n"},
        {"add to empty section", "[S]\n[T]\n", "k", "v", "[S]\nk=v\n[T]\n"},
        {"add at end without newline", "[S]\na=1", "k", "v", "[S]\na=1\nk=v\n"},
        {"add section at the end", "[T]\r\nb=2", "k", "v", "[T]\r\nb=2\r\n[S]\r\nk=v\r\n"},
        {"first duplicate replaced", "[S]\nk=1\nk=2\n", "k", "3", "[S]\nk=3\nk=2\n"},
        {"byte-order mark kept", bom + "k=1\n[S]\n", "k", "2", bom + "k=1\n[S]\nk=2\n"},
        {"byte-order mark on the header", bom + "[S]\nk=1\n", "k", "2", bom + "[S]\nk=2\n"},
        {"empty value", "[S]\nk=1\n", "k", "", "[S]\nk=\n"},
        {"lone carriage return at the end", "[S]\r\na= \r", "k", "v", "[S]\r\na= \r\nk=v\r\n"},
        {"lone carriage return, lf file", "x\n[S]\na=')\r", "k", "v", "x\n[S]\na=')\r\nk=v\n"},
    };
    // SetValue gives an empty optional when it refuses, and that equals no string, so a refusal
    // fails the case too.
    for (const auto& c : cases) EXPECT_EQ(SetValue(c.Before, "S", c.Key, c.Value), c.After) << c.Name;
}

TEST(ProfileWrite, RefusesWhatCannotStandOnOneLine) {
    // Written out, each of these would read back as something else: a line break starts a second
    // line, "a=b" as key is read as key a, and "[k" opens a section even without its bracket. The
    // blank key has nothing left once trimmed.
    const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
        {"line break in value", {"k", "a\nb"}}, {"carriage return in value", {"k", "a\rb"}},
        {"NUL in value", {"k", std::string("a\0b", 3)}}, {"equals in key", {"a=b", "v"}},
        {"empty key", {"  ", "v"}}, {"key looks like a header", {"[k", "v"}},
    };
    for (const auto& [name, kv] : cases) EXPECT_FALSE(SetValue("[S]\n", "S", kv.first, kv.second)) << name;
    // The section name has the same limits: "S]x" would close its header early, and a line break
    // would split it.
    EXPECT_FALSE(SetValue("", "S]x", "k", "v"));
    EXPECT_FALSE(SetValue("", "S\nx", "k", "v"));
}

TEST(ProfileWrite, HugeLinesAndBinaryBytesAreKept) {
    std::string big = std::string(1 << 20, 'q');
    // The length is given because the bytes contain a NUL, where a plain literal would stop.
    std::string binary("\x01\x02\0\xff\xfe", 5);
    std::string before = "[A]\n" + big + "\n" + binary + "\n[S]\nk=1\n";
    auto after = SetValue(before, "S", "k", "2");
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, "[A]\n" + big + "\n" + binary + "\n[S]\nk=2\n");
}

TEST(ProfileService, RandomBytesNeverBreakReadOrWrite) {
    // The fixed seed gives the same 2000 contents on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    // These are the bytes the format gives a meaning to, plus a few letters; with S among them the
    // section looked for can turn up by chance.
    const char alphabet[] = "[]=;\"' \t\r\n\0abcS\xEF\xBB\xBF";
    for (int round = 0; round < 2000; ++round) {
        std::string content;
        int length = static_cast<int>(random() % 80);
        // The subtraction leaves out only the literal's closing NUL; the one written inside the
        // alphabet can still be drawn.
        for (int i = 0; i < length; ++i) content += alphabet[random() % (sizeof alphabet - 1)];
        (void)GetValue(content, "S", "k");
        auto after = SetValue(content, "S", "k", "value");
        // Key, section and value are valid here, so no content, not even an empty one, is a reason
        // to refuse.
        ASSERT_TRUE(after);
        // What was written must be what a read finds first, even among duplicate keys, half
        // headers and stray carriage returns.
        EXPECT_EQ(GetValue(*after, "S", "k"), "value") << testing::PrintToString(content);
    }
}

}  // namespace
}  // namespace vantorel::profile
