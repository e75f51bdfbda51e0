// The services a backend provides to the neutral code, gathered in one
// process-wide bundle. startup/ fills it with the desktop's services; tests
// fill it with the simulated ones. The pointers do not own: their owners live
// in main() or in the test's fixture.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// A window as the operating system names it (an X window id, an HWND).
using TWindowHandle = std::uintptr_t;

enum class MessageIcon { None, Stop, Warning, Information, Question };

// Modal message boxes with a single OK button.
class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // Shows the box and returns once it has been confirmed.
    virtual void ShowMessageBox(const std::string& title, const std::string& text, MessageIcon icon) = 0;
};

// A system-wide named object whose creation tells whether it existed before;
// it goes away with its holder (the handle or the process).
class IInstanceGuard {
public:
    virtual ~IInstanceGuard() = default;
};

struct InstanceGuardResult {
    std::unique_ptr<IInstanceGuard> Handle;  // empty when the object could not be created
    bool AlreadyExisted = false;
};

class IInstanceGuards {
public:
    virtual ~IInstanceGuards() = default;
    virtual InstanceGuardResult Create(const std::string& name) = 0;
};

// A profile file's bytes, or why there are none. An unreadable file (a folder,
// no permission) reads as absent but must never be overwritten.
enum class ProfileStatus { Present, Absent, Unreadable };
struct ProfileBytes {
    ProfileStatus Status = ProfileStatus::Absent;
    std::string Bytes;
};

// Storage of profile files by their bare name ("CONTROL.INI").
class IProfileStore {
public:
    virtual ~IProfileStore() = default;
    virtual ProfileBytes Read(const std::string& fileName) = 0;
    // Replaces the whole file at once (never half written); false when refused.
    virtual bool Replace(const std::string& fileName, const std::string& bytes) = 0;
};

// A profile service that works key by key, as the system's own profile
// functions do (GetPrivateProfileStringA, WritePrivateProfileStringA on the
// bare file name). When Platform.ProfileKeys is set, TIniFile goes through it
// and the byte-level store is not used; otherwise TIniFile applies our own
// profile-file rules (platform/ProfileFile.h) to Platform.ProfileStore.
class IProfileKeys {
public:
    virtual ~IProfileKeys() = default;
    // The key's value text; `fallback` when the file, the section or the key is absent.
    virtual std::string ReadString(const std::string& fileName, const std::string& section, const std::string& key,
                                   const std::string& fallback) = 0;
    // Sets the key's value; false when the write was refused.
    virtual bool WriteString(const std::string& fileName, const std::string& section, const std::string& key,
                             const std::string& value) = 0;
};

class IFontService;  // platform/Font.h
class IBackend;      // platform/Backend.h

// A value of the current user's registry (HKEY_CURRENT_USER), as stored.
struct TRegistryValue {
    enum class TKind : std::uint8_t { Dword, String, Binary } Kind = TKind::Dword;
    std::uint32_t Dword = 0;           // Dword
    std::string Text;                  // String
    std::vector<std::uint8_t> Bytes;   // Binary (any other stored type)
};

// The current user's registry, read only. Key paths use backslashes
// ("Control Panel\\Desktop") and match without regard to case.
class IRegistry {
public:
    virtual ~IRegistry() = default;
    virtual bool KeyExists(const std::string& keyPath) = 0;
    // Nothing when the key or the value does not exist.
    virtual std::optional<TRegistryValue> ReadValue(const std::string& keyPath, const std::string& name) = 0;
};

// What the system's screen-saver password services answered.
enum class TPasswordAnswer : std::uint8_t {
    NoService,  // no such service on this system (library or entry point missing)
    Confirmed,  // the user's password was entered
    Refused,    // the user did not give the password
    Failed,     // the service broke down (it could not run, or its dialogue failed)
};

// The system's screen-saver password services.
class IPasswordServices {
public:
    virtual ~IPasswordServices() = default;
    // Lets the user confirm the password over the saver window; returns when done.
    virtual TPasswordAnswer VerifyScreenSavePassword(TWindowHandle saverWindow) = 0;
    // Whether the password-change service exists (its library and entry point).
    virtual bool PasswordChangeAvailable() = 0;
    // Runs the password change for the host's window; returns when it is done.
    virtual void ChangePassword(std::int32_t ownerWindow) = 0;
};

struct TPlatform {
    IMessageBoxes* MessageBoxes = nullptr;
    IInstanceGuards* InstanceGuards = nullptr;
    IProfileStore* ProfileStore = nullptr;
    IFontService* Fonts = nullptr;
    IBackend* Backend = nullptr;  // windows, input, waiting, clock, cursor, capture
    IRegistry* Registry = nullptr;
    IPasswordServices* Passwords = nullptr;
    class ITimeServices* Time = nullptr;  // local time of day and locale time format (platform/TimeText.h)
    class IWidgetBackend* Widgets = nullptr;  // dialog widgets and the colour chooser (platform/Dialogs.h)
    IProfileKeys* ProfileKeys = nullptr;  // key-level profile service; when set, used in place of ProfileStore
    class IFileSystem* Files = nullptr;   // folders and files of the user's pictures (platform/FileSystem.h)
    // Whether the picture folder's work may run on a thread of its own (the
    // desktop backends); off, it runs on the loop's thread in a fixed order.
    bool WorkerThreads = false;
};

// The one bundle of the process.
extern TPlatform Platform;

}  // namespace vantorel
