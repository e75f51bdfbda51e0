// The registry accessor over the platform's read-only registry.
#include "platform/Registry.h"

#include <exception>

#include "platform/Platform.h"

namespace vantorel {

namespace {

// "a\\b\\" and "\\a\\b" become "a\\b": the path below the root.
std::string TrimSeparators(const std::string& path) {
    std::size_t first = path.find_first_not_of('\\');
    if (first == std::string::npos) return {};
    std::size_t last = path.find_last_not_of('\\');
    return path.substr(first, last - first + 1);
}

}  // namespace

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    (void)canCreate;  // read only: nothing is ever created
    if (RootKey != HKEY_CURRENT_USER || !Platform.Registry) return false;
    std::string path = TrimSeparators(key);
    const bool relative = key.empty() || key.front() != '\\';
    if (relative && open_ && !path_.empty()) path = path.empty() ? path_ : path_ + "\\" + path;
    try {
        if (!Platform.Registry->KeyExists(path)) return false;
    } catch (const std::exception&) {
        return false;  // a registry that breaks down has no key to offer
    }
    path_ = std::move(path);
    open_ = true;
    return true;
}

void TRegistry::CloseKey() {
    path_.clear();
    open_ = false;
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
    std::optional<TRegistryValue> value;
    if (RootKey == HKEY_CURRENT_USER && Platform.Registry) value = Platform.Registry->ReadValue(path_, name);
    if (!value) throw ERegistryException("Failed to get data for '" + name + "'");
    if (value->Kind == TRegistryValue::TKind::Binary && value->Bytes.size() > 4) {
        // Does not fit the 4-byte buffer the integer is read into.
        throw ERegistryException("Failed to get data for '" + name + "'");
    }
    if (value->Kind != TRegistryValue::TKind::Dword) throw ERegistryException("Invalid data type for '" + name + "'");
    return static_cast<std::int32_t>(value->Dword);
}

}  // namespace vantorel
