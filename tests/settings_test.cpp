// Integer text, colour text, and loading and saving the settings through an
// in-memory profile store.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <optional>

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/IntegerText.h"
#include "platform/Platform.h"
#include "platform/sim/SimServices.h"
#include "settings/ColorText.h"
#include "settings/Globals.h"

namespace vantorel {
namespace {

// Checks how settings text becomes values and turns back into text: integer text, then colour text
// that falls back on it, then a whole settings section. The conversion tests walk tables of inputs
// and need no platform service. The SettingsTest cases share the globals SaverSettings and RunTime
// and one in-memory store, which SetUp resets or plugs into Platform. Such a test usually puts
// text into the store, calls LoadSettings or SaveSettings, and compares the globals, the exact
// file text or the store's read and write counters. A second load in one test carries on from what
// the globals already hold.
struct IntegerCase {
    const char* Text;
    std::optional<std::int32_t> Value;
};

// Hex digits may fill all 32 bits and wrap to negative, so $FFFFFFFF is -1, while decimal text
// must fit the signed range. The value decides, not the digit count: $000000001 passes with nine
// digits, $100000000 needs 33 bits and fails. Leading spaces are skipped, but a tab, a trailing
// space or a sign before a hex prefix makes the text invalid.
TEST(IntegerText, AcceptsDecimalAndHexFormsOnly) {
    const IntegerCase cases[] = {
        {"0x1E", 30}, {"$1e", 30}, {"X1E", 30}, {"x1e", 30}, {"0X1f", 31}, {"42", 42}, {"+5", 5},
        {"007", 7}, {"   42", 42}, {"-2147483648", INT_MIN}, {"2147483647", INT_MAX},
        {"$FFFFFFFF", -1}, {"$80000000", INT_MIN}, {"$000000001", 1}, {"0", 0}, {"-0", 0},
        {"30s", std::nullopt}, {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"\t42", std::nullopt}, {"42 ", std::nullopt},
        {"- 5", std::nullopt}, {"-$5", std::nullopt}, {"+0x5", std::nullopt}, {"$100000000", std::nullopt},
        {"", std::nullopt}, {"   ", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
        {"$", std::nullopt}, {"x", std::nullopt}, {"0x", std::nullopt}, {"1e3", std::nullopt},
        {"$12G", std::nullopt}, {"0x-1", std::nullopt},
    };
    for (const auto& c : cases) {
        // Comparing optionals keeps a refused text apart from a parsed 0. The quotes make blanks
        // visible in a failure message.
        EXPECT_EQ(ParseIntegerText(c.Text), c.Value) << '"' << c.Text << '"';
    }
}

TEST(IntegerText, StrToIntNamesTheTextInItsError) {
    EXPECT_EQ(StrToInt("$10"), 16);
    try {
        StrToInt("12X");
        // Ends the test if no exception came; without it a normal return would skip the catch
        // block and pass.
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'12X' is not a valid integer value");
    }
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(50), "50");
}

// A colour with an identifier gets that name, the others get a dollar sign and eight digits. Red
// is the low byte, so 0x0000FF is clRed and 0x800000 is a blue. The system colours end at
// 0x80000018, so 0x80000019 is already written as digits.
TEST(ColorText, ColourToTextUsesIdentifiersThenEightUpperCaseDigits) {
    const std::pair<TColor, const char*> cases[] = {
        {0x0000FF, "clRed"},          {0x800000, "clNavy"},          {0x00400000, "$00400000"},
        {0x00ABCDEF, "$00ABCDEF"},    {static_cast<TColor>(0x80000000), "clScrollBar"},
        {static_cast<TColor>(0x80000018), "clInfoBk"}, {static_cast<TColor>(0x80000019), "$80000019"},
        {0x1FFFFFFF, "clNone"},       {-1, "$FFFFFFFF"},             {0x00000001, "$00000001"},
    };
    for (const auto& [colour, text] : cases) EXPECT_EQ(ColorToString(colour), text);
}

// Names are matched first, without regard to case; other text goes through the integer rules, so
// 4194304 and $00400000 give the same colour.
TEST(ColorText, TextToColourFoldsAsciiCaseAndFallsBackToIntegerText) {
    const std::pair<const char*, TColor> cases[] = {
        {"clnavy", 0x800000}, {"CLNAVY", 0x800000}, {"255", 0x0000FF}, {"$00400000", 0x00400000},
        {"4194304", 0x00400000}, {"cl3ddkshadow", static_cast<TColor>(0x80000015)}, {"clNone", 0x1FFFFFFF},
    };
    for (const auto& [text, colour] : cases) EXPECT_EQ(StringToColor(text), colour) << text;

    // Blanks around a name are not trimmed here, and the error quotes the text exactly as it was
    // passed in.
    for (const char* bad : {"", "navy", " clNavy", "clNavy ", "$0040000G"}) {
        try {
            StringToColor(bad);
            FAIL() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

// The identifier table as the settings file format defines it, written out
// row by row: 16 fixed colours, 25 system colours (0x80000000 + index), clNone.
struct IdentifierRow {
    const char* Name;
    // Unsigned because 0x80000000 and above would be a narrowing error in a braced list of signed
    // 32-bit fields; the test casts to TColor before it compares.
    std::uint32_t Value;
};
constexpr IdentifierRow kIdentifierTable[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clScrollBar", 0x80000000}, {"clBackground", 0x80000001}, {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003}, {"clMenu", 0x80000004}, {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006}, {"clMenuText", 0x80000007}, {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009}, {"clActiveBorder", 0x8000000A}, {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C}, {"clHighlight", 0x8000000D}, {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F}, {"clBtnShadow", 0x80000010}, {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012}, {"clInactiveCaptionText", 0x80000013}, {"clBtnHighlight", 0x80000014},
    {"cl3DDkShadow", 0x80000015}, {"cl3DLight", 0x80000016}, {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018}, {"clNone", 0x1FFFFFFF},
};

TEST(ColorText, TheIdentifierTableHasEveryRowWithItsValueInOrder) {
    // Must stop the test on a mismatch, since the loop indexes both tables with the same i and
    // could run past the shorter one.
    ASSERT_EQ(ColorIdentifiers().size(), std::size(kIdentifierTable));
    for (std::size_t i = 0; i < std::size(kIdentifierTable); ++i) {
        const IdentifierRow& row = kIdentifierTable[i];
        const TColor value = static_cast<TColor>(row.Value);
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(ColorIdentifiers()[i].Name, row.Name) << "row " << i + 1;
        // Checking both directions also shows that no two rows share a value: one of them would
        // come back under the other's name.
        EXPECT_EQ(ColorToString(value), row.Name);
        EXPECT_EQ(StringToColor(row.Name), value);
    }
    // The first two have no identifier and travel as digits, the second being one below clWhite;
    // zero travels as clBlack.
    for (TColor plain : {0x00123456, 0x00FFFFFE, 0x00000000}) EXPECT_EQ(StringToColor(ColorToString(plain)), plain);
}

// Settings against an in-memory CONTROL.INI.
class SettingsTest : public ::testing::Test {
protected:
    // The settings are process-wide, so values left by an earlier test would otherwise act as this
    // test's defaults.
    void SetUp() override {
        SaverSettings = {};
        RunTime = {};
        Platform.ProfileStore = &store;
    }
    // Drops the pointer to store before the fixture that owns it is destroyed.
    void TearDown() override { Platform = TPlatform{}; }
    // Indexing creates an empty entry when there is none, so a test that expects no file must
    // check store.Files before it calls this.
    std::string& File() { return store.Files["CONTROL.INI"]; }
    // Replaces the whole file, so keys from an earlier call are gone. Each line passed in needs
    // its own line end.
    void Section(const std::string& lines) { File() = "[Screen Saver.Vantorel Screen Saver 02]\n" + lines; }

    sim::SimProfileStore store;
};

// What a save of untouched settings writes into an empty store. Tests compare it byte for byte, so
// key order counts, and one test cuts the header off at the first line end.
constexpr const char* kDefaultFile =
    "[Screen Saver.Vantorel Screen Saver 02]\n"
    "TimeSetup=50\nSizeSetup=8\nStepSetup=55\nBackSetup=$00400000\nClckSetup=1\nTitlSetup=1\nTransitionSetup=1\n";

TEST_F(SettingsTest, NoFileKeepsDefaultsAndSaveWritesAllSevenKeysInOrder) {
    LoadSettings();
    EXPECT_EQ(SaverSettings.TimeSetup, 50);
    EXPECT_EQ(SaverSettings.BackSetup, "$00400000");
    EXPECT_EQ(RunTime.ActiveBackColour, "$00400000");
    // A load must not create the file. This has to come before File(), which would add the entry
    // itself.
    EXPECT_TRUE(store.Files.empty());
    SaveSettings();
    EXPECT_EQ(File(), kDefaultFile);
}

TEST_F(SettingsTest, LoadedValuesFollowTheReadRules) {
    struct Case {
        const char* Line;
        // The lambdas capture nothing and read the globals, so they convert to a plain function
        // pointer.
        void (*Check)();
    };
    const Case cases[] = {
        {"TimeSetup=0x1E", [] { EXPECT_EQ(SaverSettings.TimeSetup, 30); }},
        {"TimeSetup=$1e", [] { EXPECT_EQ(SaverSettings.TimeSetup, 30); }},
        {"TimeSetup=X1E", [] { EXPECT_EQ(SaverSettings.TimeSetup, 30); }},
        {"TimeSetup=30s", [] { EXPECT_EQ(SaverSettings.TimeSetup, 50); }},
        {"TimeSetup=2147483648", [] { EXPECT_EQ(SaverSettings.TimeSetup, 50); }},
        {"TimeSetup=-2147483648", [] { EXPECT_EQ(SaverSettings.TimeSetup, INT_MIN); }},
        {"  timesetup  =   77   ", [] { EXPECT_EQ(SaverSettings.TimeSetup, 77); }},
        {"SizeSetup=25", [] { EXPECT_EQ(SaverSettings.SizeSetup, 25); }},
        {"ClckSetup=2", [] { EXPECT_TRUE(SaverSettings.ClckSetup); }},
        {"ClckSetup=0", [] { EXPECT_FALSE(SaverSettings.ClckSetup); }},
        {"TitlSetup=false", [] { EXPECT_TRUE(SaverSettings.TitlSetup); }},
        {"BackSetup=clnavy", [] { EXPECT_EQ(RunTime.ActiveBackColour, "clnavy"); }},
        {"BackSetup=", [] { EXPECT_EQ(SaverSettings.BackSetup, ""); }},
        {"TransitionSetup=-1", [] { EXPECT_EQ(SaverSettings.TransitionSetup, -1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // A refused value keeps what was in memory, so each row must start from the defaults.
        // Without this, "30s" would find the 30 left by the X1E row instead of 50.
        SaverSettings = {};
        Section(std::string(c.Line) + "\n");
        LoadSettings();
        c.Check();
    }
}

TEST_F(SettingsTest, ALoadReadsTheFileOnceAndASaveSeesTheFileAfresh) {
    File() = kDefaultFile;
    LoadSettings();
    EXPECT_EQ(store.Reads, 1);
    LoadSettings();
    EXPECT_EQ(store.Reads, 2);

    // Each write starts from the file as it is then, so a line that another
    // program adds between two writes stays.
    store.Reads = 0;
    SaverSettings.TimeSetup = 9;
    SaveSettings();
    // One read and one write for each of the seven keys; the picture keys are unused here and add
    // none.
    EXPECT_EQ(store.Reads, 7);
    EXPECT_EQ(store.Writes, 7);
    TIniFile ini("CONTROL.INI");
    EXPECT_EQ(ini.ReadInteger("Screen Saver.Vantorel Screen Saver 02", "TimeSetup", 0), 9);
    // Lands inside the settings section, because that is the only section and the file ends with a
    // line end.
    File() += "Foreign=1\n";
    // The ini object was made before the foreign line was added. If it wrote from text it had
    // kept, that line would be lost.
    ini.WriteInteger("Screen Saver.Vantorel Screen Saver 02", "SizeSetup", 4);
    EXPECT_EQ(ini.ReadString("Screen Saver.Vantorel Screen Saver 02", "Foreign", ""), "1");
    EXPECT_EQ(ini.ReadInteger("Screen Saver.Vantorel Screen Saver 02", "SizeSetup", 0), 4);
}

// The value in memory serves as the default for an absent key: the second file has no TimeSetup,
// so 120 stays.
TEST_F(SettingsTest, AMissingKeyKeepsTheEarlierValue) {
    Section("TimeSetup=120\n");
    LoadSettings();
    Section("SizeSetup=3\n");
    LoadSettings();
    EXPECT_EQ(SaverSettings.TimeSetup, 120);
    EXPECT_EQ(SaverSettings.SizeSetup, 3);
}

// Section names match without regard to case, and the TimeSetup under [Other] is neither read nor
// changed. SizeSetup is rewritten in place, while absent keys go after the section's last key and
// before its blank line, using the file's own CRLF ends.
TEST_F(SettingsTest, SaveKeepsForeignLinesAndAddsAbsentKeysToTheSection) {
    File() =
        "; system lines\r\n[Other]\r\nTimeSetup=999\r\n\r\n"
        "[screen saver.vantorel screen saver 02]\r\nSizeSetup = 3\r\nForeign=kept\r\n\r\n[Last]\r\nx=1";
    LoadSettings();
    EXPECT_EQ(SaverSettings.TimeSetup, 50);
    EXPECT_EQ(SaverSettings.SizeSetup, 3);
    SaveSettings();
    EXPECT_EQ(File(),
              "; system lines\r\n[Other]\r\nTimeSetup=999\r\n\r\n"
              "[screen saver.vantorel screen saver 02]\r\nSizeSetup=3\r\nForeign=kept\r\n"
              "TimeSetup=50\r\nStepSetup=55\r\nBackSetup=$00400000\r\nClckSetup=1\r\nTitlSetup=1\r\n"
              "TransitionSetup=1\r\n\r\n[Last]\r\nx=1");
}

// With three writes allowed, TimeSetup, SizeSetup and StepSetup reach the file and BackSetup is
// the one refused. Nothing is rolled back.
TEST_F(SettingsTest, ARefusedWriteStopsAtThatKeyAndKeepsTheEarlierOnes) {
    store.WritesAllowed = 3;
    SaverSettings.TimeSetup = 7;
    try {
        SaveSettings();
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to CONTROL.INI");
    }
    EXPECT_EQ(File(), "[Screen Saver.Vantorel Screen Saver 02]\nTimeSetup=7\nSizeSetup=8\nStepSetup=55\n");
}

// The load passes over the failure quietly, but the save throws before any write reaches the
// store; writing without the old text would lose the lines it could not read.
TEST_F(SettingsTest, AnUnreadableFileLoadsDefaultsAndIsNeverOverwritten) {
    store.Unreadable.insert("CONTROL.INI");
    LoadSettings();
    EXPECT_EQ(SaverSettings.StepSetup, 55);
    EXPECT_THROW(SaveSettings(), EIniFileException);
    EXPECT_EQ(store.Writes, 0);
}

TEST_F(SettingsTest, SavedValuesReadBackTheSame) {
    // Filled by position, so the order of the members counts; the first seven values are those
    // checked below.
    SaverSettings = {0, 10, 250, "clNavy", false, true, -1, "", false};
    SaveSettings();
    // Back to the defaults, so that the values checked can only come from the file.
    SaverSettings = {};
    LoadSettings();
    EXPECT_EQ(SaverSettings.TimeSetup, 0);
    EXPECT_EQ(SaverSettings.SizeSetup, 10);
    EXPECT_EQ(SaverSettings.StepSetup, 250);
    EXPECT_EQ(SaverSettings.BackSetup, "clNavy");
    EXPECT_FALSE(SaverSettings.ClckSetup);
    EXPECT_TRUE(SaverSettings.TitlSetup);
    EXPECT_EQ(SaverSettings.TransitionSetup, -1);
}

// A picture key is written when its value is in use or when the file already names it. A cleared
// folder must therefore overwrite the old path, or the next load would bring it back.
TEST_F(SettingsTest, PictureKeysFollowTheSevenOnlyOnceTheyAreUsed) {
    struct Case {
        const char* Name;
        const char* Before;   // the section's lines before the save
        std::string Folder;
        bool Shuffle;
        const char* After;    // the lines the save adds after the seven
    };
    const Case cases[] = {
        {"never chosen", "", "", false, ""},
        {"a folder", "", "/home/u/Photos", false, "PictureFolder=/home/u/Photos\n"},
        {"shuffle alone", "", "", true, "ShuffleSetup=1\n"},
        {"both", "", "C:\\Pics", true, "PictureFolder=C:\\Pics\nShuffleSetup=1\n"},
        {"a folder cleared again", "PictureFolder=/old\nShuffleSetup=1\n", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SaverSettings = {};
        // A picture key left over from the row before would be written again even when unused.
        store.Files.clear();
        // With no lines given there is no file at all, not an empty section.
        if (*c.Before) Section(c.Before);
        SaverSettings.PictureFolder = c.Folder;
        SaverSettings.ShuffleSetup = c.Shuffle;
        SaveSettings();
        if (*c.Before) {
            // Keys the file named stay where they stood, now with the values in memory.
            EXPECT_EQ(File(), std::string("[Screen Saver.Vantorel Screen Saver 02]\nPictureFolder=\nShuffleSetup=0\n") +
                                  (kDefaultFile + std::string(kDefaultFile).find('\n') + 1));
        } else {
            EXPECT_EQ(File(), std::string(kDefaultFile) + c.After);
        }
        SaverSettings = {};
        LoadSettings();
        EXPECT_EQ(SaverSettings.PictureFolder, c.Folder);
        EXPECT_EQ(SaverSettings.ShuffleSetup, c.Shuffle);
    }
}

// Blanks around the folder are dropped, those inside it stay, and 2 counts as true.
TEST_F(SettingsTest, PictureKeysLoadAsTextAndBoolean) {
    Section("PictureFolder=  /srv/my pictures  \nShuffleSetup=2\n");
    LoadSettings();
    EXPECT_EQ(SaverSettings.PictureFolder, "/srv/my pictures");
    EXPECT_TRUE(SaverSettings.ShuffleSetup);
    // This file has no PictureFolder, so the second load also shows the folder surviving from the
    // first.
    Section("ShuffleSetup=yes\n");
    LoadSettings();
    EXPECT_TRUE(SaverSettings.ShuffleSetup);  // not integer text: the value before stays
    EXPECT_EQ(SaverSettings.PictureFolder, "/srv/my pictures");
}

}  // namespace
}  // namespace vantorel
