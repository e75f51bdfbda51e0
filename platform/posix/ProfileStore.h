// Profile files in a folder of their own; a write replaces the file atomically
// (a complete file beside it, flushed to disk, renamed over it). Only regular
// files up to kMaxProfileFileSize are profile files; a read-only one (no write
// bit, or one the caller may not write) is never replaced.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Platform.h"

namespace vantorel::posix {

// Larger files are not profile files: they read as unreadable.
inline constexpr std::size_t kMaxProfileFileSize = 16u << 20;

class PosixProfileStore : public IProfileStore {
public:
    // `folder` empty: the user's configuration folder. It is created on the first write.
    explicit PosixProfileStore(std::string folder = {});
    ProfileBytes Read(const std::string& fileName) override;
    bool Replace(const std::string& fileName, const std::string& bytes) override;

    const std::string& Folder() const { return folder_; }

private:
    std::string PathOf(const std::string& fileName) const;
    std::string folder_;
};

}  // namespace vantorel::posix
