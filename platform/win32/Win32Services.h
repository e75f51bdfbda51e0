// The Windows system services behind the platform's interfaces: message boxes
// (MessageBoxA), the single-instance guard (a named semaphore), the current
// user's registry, the screen-saver password services of PASSWORD.CPL and
// MPR.DLL, the profile functions on the bare file name, and the local time
// with the locale's time format.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/TimeText.h"

namespace vantorel::win32 {

class Win32MessageBoxes final : public IMessageBoxes {
public:
    // Owned by the active window of the program, with the icon asked for.
    void ShowMessageBox(const std::string& title, const std::string& text, MessageIcon icon) override;
};

// CreateSemaphoreA(no attributes, 0, 1, name); the handle is closed with the guard.
class Win32InstanceGuards final : public IInstanceGuards {
public:
    InstanceGuardResult Create(const std::string& name) override;
};

// HKEY_CURRENT_USER through RegOpenKeyExA (full access, as the accessor asks) and RegQueryValueExA.
class Win32Registry final : public IRegistry {
public:
    bool KeyExists(const std::string& keyPath) override;
    std::optional<TRegistryValue> ReadValue(const std::string& keyPath, const std::string& name) override;
};

// A library loaded from the system directory, unloaded with the object.
class SystemLibrary;

// VerifyScreenSavePwd of PASSWORD.CPL and PwdChangePasswordA of MPR.DLL,
// loaded from the system directory (GetSystemDirectoryA with a backslash
// added when missing; the bare name when there is no directory).
class Win32PasswordServices final : public IPasswordServices {
public:
    Win32PasswordServices();
    ~Win32PasswordServices() override;
    Win32PasswordServices(const Win32PasswordServices&) = delete;
    Win32PasswordServices& operator=(const Win32PasswordServices&) = delete;

    TPasswordAnswer VerifyScreenSavePassword(TWindowHandle saverWindow) override;
    // Loads MPR.DLL and keeps it loaded for ChangePassword when it has the entry point.
    bool PasswordChangeAvailable() override;
    // Calls PwdChangePasswordA("SCRSAVE", owner, 0, 0) and unloads the library.
    void ChangePassword(std::int32_t ownerWindow) override;

private:
    std::unique_ptr<SystemLibrary> changeLibrary_;
};

// The path of a library in the system directory, as both password services build it.
std::string SystemLibraryPath(const std::string& fileName);

// GetPrivateProfileStringA (2048-character buffer) and WritePrivateProfileStringA.
class Win32ProfileKeys final : public IProfileKeys {
public:
    std::string ReadString(const std::string& fileName, const std::string& section, const std::string& key,
                           const std::string& fallback) override;
    bool WriteString(const std::string& fileName, const std::string& section, const std::string& key,
                     const std::string& value) override;
};

// GetLocalTime, and the user's locale through GetLocaleInfoA.
class Win32TimeServices final : public ITimeServices {
public:
    TTimeOfDay LocalTimeOfDay() override;
    TLocaleTimeData LocaleTimeData() override;
};

}  // namespace vantorel::win32
