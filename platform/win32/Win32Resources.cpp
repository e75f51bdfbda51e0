// The built-in resources of the Windows program: the RCDATA resources of the
// executable (cmake/WindowsResources.cmake writes the .rc and the name list),
// found with FindResourceA, LoadResource and LockResource. They stay mapped
// for the whole run, as the module does.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Resources.h"
// Last: <windows.h> defines macros (WM_USER, CreateWindow) that our headers must not see.
#include "platform/win32/WinApi.h"

namespace vantorel {

namespace win32 {
std::span<const std::string_view> ResourceNames();  // generated
}  // namespace win32

namespace {

struct ResourceTable {
    std::vector<TResourceEntry> Entries;
    std::vector<const TResourceEntry*> Pointers;

    ResourceTable() {
        HMODULE module = GetModuleHandleA(nullptr);
        for (std::string_view name : win32::ResourceNames()) {
            const std::string bare(name);
            HRSRC info = FindResourceA(module, bare.c_str(), RT_RCDATA);
            if (!info) continue;
            HGLOBAL loaded = LoadResource(module, info);
            const void* bytes = loaded ? LockResource(loaded) : nullptr;
            if (!bytes) continue;
            Entries.push_back({name, static_cast<const std::uint8_t*>(bytes), SizeofResource(module, info)});
        }
        for (const TResourceEntry& entry : Entries) Pointers.push_back(&entry);
    }
};

}  // namespace

std::span<const TResourceEntry* const> BuiltInResources() {
    static const ResourceTable table;  // made at the first lookup
    return table.Pointers;
}

}  // namespace vantorel
