// The file system of a POSIX system for the picture folder.
#pragma once

#include "platform/FileSystem.h"

namespace vantorel::posix {

class PosixFileSystem final : public IFileSystem {
public:
    std::optional<std::vector<TFolderEntry>> ListFolder(const std::string& path) override;
    std::string Join(const std::string& folder, const std::string& name) override;
    std::string RealPath(const std::string& path) override;
    char Separator() override { return '/'; }
    TReadStatus ReadFile(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) override;
    bool ReadHead(const std::string& path, std::size_t count, std::vector<std::uint8_t>& bytes) override;
};

}  // namespace vantorel::posix
