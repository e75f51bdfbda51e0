// The Windows file system for the picture folder, through the ANSI entry
// points (the folder's text comes from the profile file in the ANSI code page).
#pragma once

#include "platform/FileSystem.h"

namespace vantorel::win32 {

class Win32FileSystem final : public IFileSystem {
public:
    std::optional<std::vector<TFolderEntry>> ListFolder(const std::string& path) override;
    std::string Join(const std::string& folder, const std::string& name) override;
    std::string RealPath(const std::string& path) override;
    char Separator() override { return '\\'; }
    TReadStatus ReadFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) override;
    bool ReadHead(const std::string& path, std::size_t count, std::vector<std::uint8_t>& bytes) override;
};

}  // namespace vantorel::win32
