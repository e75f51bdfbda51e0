// TRegistry: the accessor of the current user's registry that the saver's
// close attempt uses, over the platform's read-only registry (Platform.Registry).
// It opens existing keys only and reads 32-bit integers with the errors of
// the Windows accessor.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

namespace vantorel {

// A registry read that failed: the value is missing or not of the type asked for.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "ERegistryException"; }
};

// Root keys of the registry; only the current user's exists here.
using THKey = std::uintptr_t;
inline constexpr THKey HKEY_CURRENT_USER = 0x80000001u;

class TRegistry {
public:
    TRegistry() = default;
    // Freeing the accessor closes its key.
    ~TRegistry() { CloseKey(); }
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    THKey RootKey = HKEY_CURRENT_USER;

    // Opens an existing key: a path with a leading "\" starts at the root,
    // any other is relative to the open key. The registry is read only, so a
    // missing key is never created, whatever `canCreate` says. False when the
    // key does not exist, the root is not HKEY_CURRENT_USER, there is no
    // registry at all, or the registry failed.
    bool OpenKey(const std::string& key, bool canCreate);
    void CloseKey();
    bool KeyOpen() const { return open_; }
    // The open key's path below the root (empty for none or the root itself).
    const std::string& CurrentPath() const { return path_; }

    // The value as a signed 32-bit integer. Raises ERegistryException when it
    // does not exist, is longer than 4 bytes, or is not a 32-bit integer value.
    std::int32_t ReadInteger(const std::string& name);

private:
    std::string path_;
    bool open_ = false;
};

}  // namespace vantorel
