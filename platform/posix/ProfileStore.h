// Profile files in a folder of their own; a write replaces the file atomically
// (temporary file beside it, flushed to disk, renamed over it).
#pragma once

#include <string>

#include "platform/Platform.h"

namespace vantorel::posix {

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
