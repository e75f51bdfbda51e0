// The registry: the accessor's key opening and integer reads with their
// errors, the REGEDIT4 file's parser, bad files included, and the file on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/Platform.h"
#include "platform/Registry.h"
#include "platform/posix/RegistryFile.h"
#include "tests/temp_folder.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using TKind = TRegistryValue::TKind;

// ---- the accessor ------------------------------------------------------------

// A registry over a parsed text, optionally breaking down.
class TextRegistry final : public IRegistry {
public:
    // The text is parsed once, here; later lookups work on the parsed contents, so a test changes
    // the outcome through Breaks and not through the text.
    explicit TextRegistry(const std::string& text) : contents_(posix::ParseRegistryFile(text)) {}
    bool Breaks = false;
    bool KeyExists(const std::string& keyPath) override {
        // Breaks is looked at on every call, so a test can let the registry fail after it has
        // already answered. ReadValue does the same.
        if (Breaks) throw std::runtime_error("broke");
        return contents_.KeyExists(keyPath);
    }
    std::optional<TRegistryValue> ReadValue(const std::string& keyPath, const std::string& name) override {
        if (Breaks) throw std::runtime_error("broke");
        return contents_.Value(keyPath, name);
    }

private:
    posix::TRegistryFileContents contents_;
};

class RegistryAccessor : public testing::Test {
protected:
    // The values cover the ways an integer read can go. Short and Long are plain binary data of
    // four and five bytes, while Dword is written as hex(4), which the parser turns into a real
    // integer. Deep lies one key further down, for the test of relative opening.
    RegistryAccessor()
        : registry("REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                   "\"On\"=dword:00000001\n\"Minus\"=dword:ffffffff\n\"Text\"=\"1\"\n"
                   "\"Short\"=hex:01,00,00,00\n\"Long\"=hex:01,00,00,00,00\n\"Dword\"=hex(4):02,01,00,00\n"
                   "[HKEY_CURRENT_USER\\Control Panel\\Desktop\\Sub]\n\"Deep\"=dword:7\n") {
        Platform.Registry = &registry;
    }
    // Platform points at a member of this fixture, so the pointer is dropped before the member is
    // destroyed.
    ~RegistryAccessor() override { Platform = TPlatform{}; }

    // The message of the error ReadInteger raises; nothing when it reads.
    std::optional<std::string> ReadError(TRegistry& accessor, const std::string& name) {
        // Only ERegistryException is caught. An exception of another type escapes and fails the
        // test, so this also checks which type ReadInteger raises.
        try {
            accessor.ReadInteger(name);
        } catch (const ERegistryException& error) {
            return error.Message();
        }
        return std::nullopt;
    }

    TextRegistry registry;
};

TEST_F(RegistryAccessor, OpensExistingKeysOnlyUnderTheCurrentUser) {
    TRegistry accessor;
    EXPECT_EQ(accessor.RootKey, HKEY_CURRENT_USER);
    EXPECT_FALSE(accessor.OpenKey("Control Panel\\Nothing", true)) << "never created";
    EXPECT_FALSE(accessor.KeyOpen());
    // Key names are matched without regard to case, yet CurrentPath gives back the caller's own
    // spelling.
    ASSERT_TRUE(accessor.OpenKey("control panel\\DESKTOP", false));
    EXPECT_EQ(accessor.CurrentPath(), "control panel\\DESKTOP");
    ASSERT_TRUE(accessor.OpenKey("Sub", false)) << "relative to the open key";
    EXPECT_EQ(accessor.ReadInteger("deep"), 7);
    // The previous key was Desktop\\Sub, so without the leading backslash this would look for a
    // Control Panel below it. The backslash itself does not show up in CurrentPath.
    ASSERT_TRUE(accessor.OpenKey("\\Control Panel", false)) << "a leading backslash starts at the root";
    EXPECT_EQ(accessor.CurrentPath(), "Control Panel");
    accessor.CloseKey();
    EXPECT_FALSE(accessor.KeyOpen());

    TRegistry other;
    other.RootKey = 0x80000002u;  // HKEY_LOCAL_MACHINE
    // The same path opens under the current user, so the other root alone makes this fail.
    EXPECT_FALSE(other.OpenKey("Control Panel\\Desktop", false));
    // The broken registry is tried while it is still installed; after the next assignment no call
    // would reach it. In both cases OpenKey has to answer false and let no exception out.
    registry.Breaks = true;
    EXPECT_FALSE(TRegistry().OpenKey("Control Panel\\Desktop", false)) << "a broken registry has no key";
    Platform.Registry = nullptr;
    EXPECT_FALSE(TRegistry().OpenKey("Control Panel\\Desktop", false)) << "no registry at all";
}

TEST_F(RegistryAccessor, ReadsOnlyFourByteIntegersAndRaisesOtherwise) {
    TRegistry accessor;
    ASSERT_TRUE(accessor.OpenKey("Control Panel\\Desktop", false));
    EXPECT_EQ(accessor.ReadInteger("On"), 1);
    EXPECT_EQ(accessor.ReadInteger("Minus"), -1);
    // The bytes 02,01,00,00 are read lowest first: 2 + 1 * 256 = 258, which is 0x102.
    EXPECT_EQ(accessor.ReadInteger("Dword"), 0x102);
    EXPECT_EQ(ReadError(accessor, "Missing"), "Failed to get data for 'Missing'");
    EXPECT_EQ(ReadError(accessor, "Text"), "Invalid data type for 'Text'");
    // Short has the right size but the wrong type. Long has the wrong type as well, yet its five
    // bytes do not fit a four-byte integer and that error comes first, hence the different
    // messages.
    EXPECT_EQ(ReadError(accessor, "Short"), "Invalid data type for 'Short'");
    EXPECT_EQ(ReadError(accessor, "Long"), "Failed to get data for 'Long'");
    // The key was opened while the registry was there; a read after it has gone must raise the
    // ordinary error.
    Platform.Registry = nullptr;
    EXPECT_EQ(ReadError(accessor, "On"), "Failed to get data for 'On'");
}

// ---- the REGEDIT4 parser -------------------------------------------------------

constexpr const char* kDesktop = "Control Panel\\Desktop";

struct ParseCase {
    const char* Name;
    std::string Text;
    bool KeyExists;                       // "Control Panel\Desktop"
    std::optional<TRegistryValue> Value;  // its "ScreenSaveUsePassword"
};
// GoogleTest finds this by argument type and prints the short name, instead of dumping a struct
// whose text can run to hundreds of thousands of characters.
void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.Name; }

// These helpers leave the fields of the other kinds at zero or empty. SameValue compares all four
// fields, so a parser that left stray data in an unused one would fail.
TRegistryValue Dword(std::uint32_t value) { return {TKind::Dword, value, {}, {}}; }
TRegistryValue Text(std::string text) { return {TKind::String, 0, std::move(text), {}}; }
TRegistryValue Bytes(std::vector<std::uint8_t> bytes) { return {TKind::Binary, 0, {}, std::move(bytes)}; }

bool SameValue(const std::optional<TRegistryValue>& a, const std::optional<TRegistryValue>& b) {
    // Two missing values are equal, but a missing one differs from any present one, so a deleted
    // value is not taken for Dword(0).
    if (!a || !b) return !a && !b;
    return a->Kind == b->Kind && a->Dword == b->Dword && a->Text == b->Text && a->Bytes == b->Bytes;
}

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, FindsTheKeyAndTheValue) {
    const ParseCase& c = GetParam();
    const posix::TRegistryFileContents contents = posix::ParseRegistryFile(c.Text);
    EXPECT_EQ(contents.KeyExists(kDesktop), c.KeyExists);
    EXPECT_TRUE(SameValue(contents.Value(kDesktop, "ScreenSaveUsePassword"), c.Value));
}

// The header line is nine characters with its line end, so kHead.substr(9) in the cases below is
// the key line alone.
const std::string kHead = "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n";
const std::string kValue = "\"ScreenSaveUsePassword\"=";

// Some cases rest on details of their text. The binary file passes the length 12, because its
// literal would otherwise end at the NUL. In the look-alike cases '!' sorts before the backslash,
// so Desktop! and the keys below it stand between Desktop and its real subkeys in a sorted list; a
// search that looks only at the next neighbour gets them wrong. A backslash at a line's end joins
// the next line even when that is blank, and the value after it must still count.
INSTANTIATE_TEST_SUITE_P(Files, Parse, testing::Values(
    ParseCase{"dword 1", kHead + kValue + "dword:00000001\n", true, Dword(1)},
    ParseCase{"dword 0", kHead + kValue + "dword:00000000\n", true, Dword(0)},
    ParseCase{"short dword digits", kHead + kValue + "dword:A\n", true, Dword(10)},
    ParseCase{"string", kHead + kValue + "\"say \\\"1\\\" \\\\\"\n", true, Text("say \"1\" \\")},
    ParseCase{"hex", kHead + kValue + "hex:01,02\n", true, Bytes({1, 2})},
    ParseCase{"hex over lines", kHead + kValue + "hex:01,02,\\\n  03,04,\\\n  05\n", true, Bytes({1, 2, 3, 4, 5})},
    ParseCase{"typed hex", kHead + kValue + "hex(7):41,00,00\n", true, Bytes({0x41, 0, 0})},
    ParseCase{"hex(4) of four bytes", kHead + kValue + "hex(4):01,00,00,00\n", true, Dword(1)},
    ParseCase{"hex(4) of eight bytes", kHead + kValue + "hex(4):01,00,00,00,00,00,00,00\n", true,
              Bytes({1, 0, 0, 0, 0, 0, 0, 0})},
    ParseCase{"empty hex", kHead + kValue + "hex:\n", true, Bytes({})},
    ParseCase{"no value", kHead, true, std::nullopt},
    ParseCase{"other case", "REGEDIT4\n[hkey_current_user\\CONTROL PANEL\\desktop]\n\"screensaveusepassword\"=DWORD:1\n",
              true, Dword(1)},
    ParseCase{"CRLF and comments",
              "REGEDIT4\r\n\r\n; the saver's password\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n  ;" + kValue +
                  "dword:1\r\n" + kValue + "dword:00000002\r\n",
              true, Dword(2)},
    ParseCase{"byte-order mark", "\xEF\xBB\xBF" + kHead + kValue + "dword:3", true, Dword(3)},
    ParseCase{"later value wins", kHead + kValue + "dword:1\n" + kValue + "\"x\"\n", true, Text("x")},
    ParseCase{"value deleted", kHead + kValue + "dword:1\n" + kValue + "-\n", true, std::nullopt},
    ParseCase{"key deleted", kHead + kValue + "dword:1\n[-HKEY_CURRENT_USER\\Control Panel]\n", false, std::nullopt},
    ParseCase{"key given twice", kHead + kValue + "dword:1\n[HKEY_CURRENT_USER\\Other]\n\"a\"=\"b\"\n" + kHead.substr(9) +
                  "\"b\"=dword:2\n", true, Dword(1)},
    ParseCase{"parent key only", "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel]\n", false, std::nullopt},
    ParseCase{"subkey makes its parents", "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\\Colors]\n", true,
              std::nullopt},
    ParseCase{"other root", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Control Panel\\Desktop]\n" + kValue + "dword:1\n", false,
              std::nullopt},
    ParseCase{"value outside any key", "REGEDIT4\n" + kValue + "dword:1\n", false, std::nullopt},
    ParseCase{"bad data skipped", kHead + kValue + "dword:123456789\n" + kValue + "dword:xyz\n" + kValue +
                  "hex:1,2,zz\n" + kValue + "hex(4:01\n" + kValue + "\"open\n" + kValue + "\"x\" y\n" + kValue +
                  "word:1\n" + "\"ScreenSaveUsePassword\"dword:1\n\"unclosed=dword:1\n",
              true, std::nullopt},
    ParseCase{"bad key line", "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\n" + kValue + "dword:1\n", false,
              std::nullopt},
    ParseCase{"no header", "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n" + kValue + "dword:1\n", false, std::nullopt},
    ParseCase{"other header", "Windows Registry Editor Version 5.00\n" + kHead.substr(9) + kValue + "dword:1\n", false,
              std::nullopt},
    ParseCase{"binary file", std::string("REGEDIT4\n\0\x01\x02", 12) + kHead.substr(9) + kValue + "dword:1\n", false,
              std::nullopt},
    ParseCase{"huge line", kHead + std::string(200000, 'x') + "\n" + kValue + "hex:" + std::string(300000, ',') + "\n" +
                  kValue + "dword:1\n", true, Dword(1)},
    ParseCase{"too large", kHead + kValue + "dword:1\n" + std::string(posix::kMaxRegistryFileSize, ';'), false,
              std::nullopt},
    ParseCase{"empty", "", false, std::nullopt},
    ParseCase{"going on into a blank line", kHead + "\\\n\n" + kValue + "dword:4\n", true, Dword(4)},
    ParseCase{"going on at the end of the file", kHead + kValue + "dword:5\n\"x\"=\\", true, Dword(5)},
    ParseCase{"deleted subkey keeps its parent",
              "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\\Colors]\n"
              "[-HKEY_CURRENT_USER\\Control Panel\\Desktop\\Colors]\n",
              true, std::nullopt},
    ParseCase{"a look-alike is no subkey", "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop!]\n", false,
              std::nullopt},
    ParseCase{"a subkey behind a look-alike",
              "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop!]\n"
              "[HKEY_CURRENT_USER\\Control Panel\\Desktop\\x]\n",
              true, std::nullopt},
    ParseCase{"deleting a look-alike keeps the key",
              kHead + kValue + "dword:1\n[HKEY_CURRENT_USER\\Control Panel\\Desktop!\\x]\n"
              "[-HKEY_CURRENT_USER\\Control Panel\\Desktop!]\n",
              true, Dword(1)}));

// Nested keys repeat their path, so a file of deep or long key paths is where
// a parser that keeps a copy per prefix runs out of memory.
TEST(RegistryFileContents, DeepAndLongKeyPathsParseUpToTheSizeBound) {
    std::string deep = std::string(kDesktop);
    // Each round adds three characters, so the path ends with about 133,000 levels. One stored
    // copy per prefix would come to more than 26 GB. The first level is k0, which the deletion
    // below relies on.
    for (int i = 0; deep.size() < 400'000; ++i) deep += "\\k" + std::to_string(i % 10);
    std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\" + deep + "]\n";
    int values = 0;
    // The margin of 200 leaves room for the last value line, about 17 characters, and for the 46
    // of the deletion line added later, so that both texts stay within the size bound.
    while (text.size() < posix::kMaxRegistryFileSize - 200) {
        text += "\"v" + std::to_string(values++) + "\"=dword:1\n";
    }
    const auto contents = posix::ParseRegistryFile(text);
    ASSERT_TRUE(contents.Valid);
    EXPECT_TRUE(contents.KeyExists(kDesktop));
    // Cuts at the last backslash up to the middle, which gives a whole key path that has no line
    // of its own in the file and exists only as a parent.
    EXPECT_TRUE(contents.KeyExists(deep.substr(0, deep.rfind('\\', deep.size() / 2))));
    EXPECT_TRUE(contents.KeyExists("\\" + deep + "\\"));
    EXPECT_FALSE(contents.KeyExists(deep + "\\more"));
    EXPECT_TRUE(SameValue(contents.Value(deep, "v0"), Dword(1)));
    EXPECT_TRUE(SameValue(contents.Value(deep, "v" + std::to_string(values - 1)), Dword(1)));
    // Makes sure that the loop really filled the file; with few values the checks above would say
    // little about size.
    EXPECT_GT(values, 30000);

    // Deleting the first level below Desktop takes the whole deep key and keeps Desktop.
    const auto deleted = posix::ParseRegistryFile(text + "[-HKEY_CURRENT_USER\\" + std::string(kDesktop) + "\\k0]\n");
    EXPECT_TRUE(deleted.KeyExists(kDesktop));
    EXPECT_FALSE(deleted.KeyExists(std::string(kDesktop) + "\\k0"));
    EXPECT_FALSE(deleted.Value(deep, "v0"));
}

TEST(RegistryFileContents, TheRootExistsInAnyRegistryFileAndDefaultValuesHaveNoName) {
    const auto contents = posix::ParseRegistryFile("REGEDIT4\n[HKEY_CURRENT_USER]\n@=\"root\"\n");
    EXPECT_TRUE(contents.KeyExists(""));
    EXPECT_TRUE(contents.KeyExists("\\"));
    EXPECT_TRUE(SameValue(contents.Value("", ""), Text("root")));
    // A text without the header has no keys, not even the root, so the root's presence tells a
    // usable file from a rejected one.
    EXPECT_FALSE(posix::ParseRegistryFile("not one").KeyExists(""));
}

// ---- the file on disk ----------------------------------------------------------

using testing_files::TempFolder;

TEST(RegistryFile, ReadsTheUsersFileAfreshAndNeverBlocks) {
    TempFolder temp;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", temp.path().c_str(), 1);
    // The registry settles its path while it is constructed, so the variable can be put back at
    // once and the later lookups still go to the temporary folder.
    posix::RegistryFile registry;
    if (old) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_FALSE(registry.KeyExists(kDesktop)) << "no file";

    fs::create_directories(temp.path() / "vantorel02");
    const fs::path file = temp.path() / "vantorel02" / "user.reg";
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // next lookup. The second write below truncates the file, and the same registry object must
    // then see 0 instead of 1.
    std::ofstream(file) << kHead << kValue << "dword:00000001\n";
    EXPECT_TRUE(registry.KeyExists(kDesktop));
    EXPECT_TRUE(SameValue(registry.ReadValue(kDesktop, "ScreenSaveUsePassword"), Dword(1)));
    std::ofstream(file) << kHead << kValue << "dword:00000000\n";
    EXPECT_TRUE(SameValue(registry.ReadValue(kDesktop, "ScreenSaveUsePassword"), Dword(0))) << "read afresh";

    fs::remove(file);
    fs::create_directory(file);
    EXPECT_FALSE(registry.KeyExists(kDesktop)) << "a folder";
    fs::remove(file);
    // Opening a FIFO for plain reading waits until a writer comes, and none does here, so a lookup
    // that blocked would hang the test.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(registry.KeyExists(kDesktop)) << "a FIFO is not waited on";
}

TEST(RegistryFile, AFileThatCannotBeUsedSaysWhyInOneLine) {
    struct Case {
        const char* Name;
        std::function<void(const fs::path&)> Make;
        const char* Why;  // nullptr: nothing to say
    };
    // The returned function keeps its own copy of the bytes because it runs after this call has
    // ended. Binary mode and std::string let a NUL byte through.
    const auto text = [](std::string bytes) {
        return [bytes](const fs::path& p) { std::ofstream(p, std::ios::binary) << bytes; };
    };
    // The oversized file is stretched to 2 MiB, and the added part reads as NUL bytes. The
    // expected reason is still the size, so that check has to come before the one for NUL bytes. A
    // file with only the header is usable and gives no message.
    const Case cases[] = {
        {"no file", [](const fs::path&) {}, nullptr},
        {"a usable file", text(kHead + kValue + "dword:1\n"), nullptr},
        {"an empty key", text("REGEDIT4\n"), nullptr},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "it is not a regular file"},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "it is not a regular file"},
        {"too large", [](const fs::path& p) { std::ofstream(p) << "REGEDIT4\n"; fs::resize_file(p, 2 << 20); },
         "it is larger than 1 MiB"},
        {"no header", text("[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"), "its first line is not REGEDIT4"},
        {"a NUL byte", text(std::string("REGEDIT4\n\0", 10)), "it holds a NUL byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const fs::path file = temp.path() / "user.reg";
        c.Make(file);
        posix::RegistryFile registry(file.string());
        testing::internal::CaptureStderr();
        // The answer does not matter here; the lookup is made for what it writes to stderr, and
        // the capture encloses nothing else.
        registry.KeyExists(kDesktop);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string expected =
            c.Why ? "vantorel02: " + file.string() + " cannot be used (" + c.Why +
                        "); the saver will close without a password\n"
                  : "";
        // The whole output is compared, so a second line or a repeated message would fail too.
        EXPECT_EQ(said, expected);
    }
}

}  // namespace
}  // namespace vantorel
