// TIniFile: typed reads and writes of one profile file. With the system's own
// key-level profile service (Platform.ProfileKeys) each call goes to it;
// otherwise the first read takes the profile store's file and later reads
// use those bytes, and each write reads the file afresh and replaces it whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace vantorel {

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    // The key's value text; `fallback` when the file, the section or the key is absent.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // The value when the text is integer text, else `fallback`.
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t fallback) const;
    // True when the integer read is not 0.
    bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

    // A refused write raises EIniFileException "Unable to write to <file name>".
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
    mutable std::optional<ProfileBytes> content_;  // the file as the reads see it
};

}  // namespace vantorel
