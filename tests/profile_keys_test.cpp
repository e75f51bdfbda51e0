// TIniFile over a key-level profile service (the system's own profile
// functions on Windows): every read and write goes to it, the byte-level
// store is left alone, and a refused write is the usual error.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "platform/sim/SimServices.h"

namespace vantorel {
namespace {

// Keys by (file, section, key), as a profile service keeps them; names as given.
class FakeProfileKeys final : public IProfileKeys {
public:
    std::map<std::tuple<std::string, std::string, std::string>, std::string> Values;
    bool RefuseWrites = false;

    std::string ReadString(const std::string& fileName, const std::string& section, const std::string& key,
                           const std::string& fallback) override {
        auto it = Values.find({fileName, section, key});
        return it == Values.end() ? fallback : it->second;
    }
    bool WriteString(const std::string& fileName, const std::string& section, const std::string& key,
                     const std::string& value) override {
        if (RefuseWrites) return false;
        Values[{fileName, section, key}] = value;
        return true;
    }
};

class ProfileKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform.ProfileKeys = &keys;
        Platform.ProfileStore = &store;
    }
    void TearDown() override { Platform = TPlatform{}; }

    FakeProfileKeys keys;
    sim::SimProfileStore store;
};

TEST_F(ProfileKeysTest, ReadsAndWritesGoToTheServiceAndNotToTheStore) {
    TIniFile ini("CONTROL.INI");
    ini.WriteInteger("S", "TimeSetup", -7);
    ini.WriteBool("S", "ClckSetup", false);
    ini.WriteString("S", "BackSetup", "clBlack");
    EXPECT_EQ(keys.Values.size(), 3u);
    EXPECT_EQ(store.Read("CONTROL.INI").Status, ProfileStatus::Absent);

    EXPECT_EQ(ini.ReadInteger("S", "TimeSetup", 50), -7);
    EXPECT_FALSE(ini.ReadBool("S", "ClckSetup", true));
    EXPECT_EQ(ini.ReadString("S", "BackSetup", "x"), "clBlack");
    // Absent keys give the caller's default; text that is no integer too.
    EXPECT_EQ(ini.ReadString("S", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("S", "BackSetup", 55), 55);
}

TEST_F(ProfileKeysTest, ARefusedWriteRaisesTheIniFileError) {
    keys.RefuseWrites = true;
    TIniFile ini("CONTROL.INI");
    try {
        ini.WriteString("S", "K", "v");
        FAIL() << "no error";
    } catch (const EIniFileException& error) {
        EXPECT_EQ(error.Message(), "Unable to write to CONTROL.INI");
    }
    EXPECT_EQ(store.Read("CONTROL.INI").Status, ProfileStatus::Absent);
}

}  // namespace
}  // namespace vantorel
