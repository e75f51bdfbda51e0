// TIniFile over the profile-file service and the platform's profile store.
#include "platform/IniFile.h"

#include "platform/Exceptions.h"
#include "platform/IntegerText.h"
#include "platform/Platform.h"
#include "platform/ProfileFile.h"

namespace vantorel {

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
    // The key service takes precedence and bypasses content_, so nothing is cached on this path.
    if (Platform.ProfileKeys) return Platform.ProfileKeys->ReadString(fileName_, section, key, fallback);
    if (!Platform.ProfileStore) return fallback;
    // The result is kept whatever its status: after a read that finds no file, later reads give
    // the fallback until a write through this object changes content_.
    if (!content_) content_ = Platform.ProfileStore->Read(fileName_);
    if (content_->Status != ProfileStatus::Present) return fallback;
    auto value = profile::GetValue(content_->Bytes, section, key);
    return value ? *value : fallback;
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, std::int32_t fallback) const {
    auto value = ParseIntegerText(ReadString(section, key, ""));
    return value ? *value : fallback;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
    // Any integer but 0 counts as true, so "-1" and "$10" do; text such as "yes" is no integer and
    // gives the fallback.
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    if (Platform.ProfileKeys) {
        // A refusal here goes straight to the throw; the profile store is not tried instead.
        if (Platform.ProfileKeys->WriteString(fileName_, section, key, value)) return;
    } else if (Platform.ProfileStore) {
        auto content = Platform.ProfileStore->Read(fileName_);
        // An unreadable file is left alone, as replacing it whole would lose the content that
        // could not be read.
        if (content.Status != ProfileStatus::Unreadable) {
            auto updated = profile::SetValue(content.Bytes, section, key, value);
            if (updated && Platform.ProfileStore->Replace(fileName_, *updated)) {
                // The cache takes the written bytes, so later reads see the new value without
                // another file read.
                content_ = ProfileBytes{ProfileStatus::Present, std::move(*updated)};
                return;
            }
        }
        // After a failed write the cached bytes are dropped and the next read goes back to the
        // store.
        content_.reset();
    }
    throw EIniFileException("Unable to write to " + fileName_);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
    WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace vantorel
