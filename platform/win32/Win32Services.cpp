// The Windows system services of Win32Services.h.
#include <vector>

#include "platform/win32/Win32Services.h"
// Last: <windows.h> defines macros (WM_USER, CreateWindow) that our headers must not see.
#include "platform/win32/WinApi.h"

namespace vantorel::win32 {

// ---- message boxes -----------------------------------------------------------

void Win32MessageBoxes::ShowMessageBox(const std::string& title, const std::string& text, MessageIcon icon) {
    UINT flags = MB_OK;
    switch (icon) {
        case MessageIcon::None: break;
        case MessageIcon::Stop: flags |= MB_ICONSTOP; break;
        case MessageIcon::Warning: flags |= MB_ICONWARNING; break;
        case MessageIcon::Information: flags |= MB_ICONINFORMATION; break;
        case MessageIcon::Question: flags |= MB_ICONQUESTION; break;
    }
    // GetActiveWindow knows only the calling thread's windows; when it gives null, the box has no
    // owner. The call returns once the user has closed the box.
    MessageBoxA(GetActiveWindow(), text.c_str(), title.c_str(), flags);
}

// ---- single-instance guard ------------------------------------------------------

namespace {

// Nothing waits on the semaphore or releases it: the existence of its name is the signal. The
// system removes the name when the last handle to it is closed, so the guard has to live as long
// as the instance should be noticed.
class SemaphoreGuard final : public IInstanceGuard {
public:
    explicit SemaphoreGuard(HANDLE handle) : handle_(handle) {}
    ~SemaphoreGuard() override { CloseHandle(handle_); }
    SemaphoreGuard(const SemaphoreGuard&) = delete;
    SemaphoreGuard& operator=(const SemaphoreGuard&) = delete;

private:
    HANDLE handle_;
};

}  // namespace

InstanceGuardResult Win32InstanceGuards::Create(const std::string& name) {
    InstanceGuardResult result;
    // If the name exists, this still succeeds with a handle to the existing semaphore, and the
    // counts are ignored. Only the last error tells the two cases apart, and the allocation below
    // could overwrite it.
    HANDLE handle = CreateSemaphoreA(nullptr, 0, 1, name.c_str());
    const DWORD error = GetLastError();  // right after the creation
    if (!handle) return result;
    // The guard is handed out even when the name already existed, so a second instance also keeps
    // the name alive until it drops its guard.
    result.Handle = std::make_unique<SemaphoreGuard>(handle);
    result.AlreadyExisted = error == ERROR_ALREADY_EXISTS;
    return result;
}

// ---- registry --------------------------------------------------------------------

namespace {

// Opens an existing key and does not create one. Any failure leaves a null key, so a key that
// refuses full access looks the same to the callers as one that is missing.
class OpenKey {
public:
    explicit OpenKey(const std::string& path) {
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key_) != ERROR_SUCCESS) key_ = nullptr;
    }
    ~OpenKey() {
        if (key_) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

}  // namespace

bool Win32Registry::KeyExists(const std::string& keyPath) { return OpenKey(keyPath).Get() != nullptr; }

std::optional<TRegistryValue> Win32Registry::ReadValue(const std::string& keyPath, const std::string& name) {
    OpenKey key(keyPath);
    if (!key.Get()) return std::nullopt;
    DWORD type = 0, size = 0;
    // Without a buffer the call only reports the type and the size in bytes.
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    // An empty value needs no second call. If the value grew since the first one, this call fails
    // and the value is reported as absent.
    if (size > 0 && RegQueryValueExA(key.Get(), name.c_str(), nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    bytes.resize(size);
    TRegistryValue value;
    // A REG_DWORD of any other size falls through to Binary. The bytes are taken lowest first: 05
    // 01 00 00 gives 5 + 256 = 261.
    if (type == REG_DWORD && size == 4) {
        value.Kind = TRegistryValue::TKind::Dword;
        value.Dword = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        value.Kind = TRegistryValue::TKind::String;
        value.Text.assign(bytes.begin(), bytes.end());
        // The registry may store a string with no final NUL or with several, so the text ends at
        // the first one, if there is one. Variables such as %PATH% in a REG_EXPAND_SZ stay
        // unexpanded.
        if (const auto nul = value.Text.find('\0'); nul != std::string::npos) value.Text.resize(nul);
    } else {
        // Every other type, REG_MULTI_SZ for one, is passed on as raw bytes.
        value.Kind = TRegistryValue::TKind::Binary;
        value.Bytes = std::move(bytes);
    }
    return value;
}

// ---- password services ---------------------------------------------------------

class SystemLibrary {
public:
    // A failed load leaves a null module, which Loaded() reports. Pointers obtained from Entry are
    // valid only while this object lives.
    explicit SystemLibrary(const std::string& fileName) : module_(LoadLibraryA(SystemLibraryPath(fileName).c_str())) {}
    ~SystemLibrary() {
        if (module_) FreeLibrary(module_);
    }
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    // The entry point as a function of type F; nullptr when the library has none.
    template <typename F>
    F Entry(const char* name) const {
        FARPROC proc = module_ ? GetProcAddress(module_, name) : nullptr;
        // F must match the real signature and calling convention, since nothing checks it. The
        // step through void (*)() avoids GCC's warning about casts between unlike function types.
        return proc ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc)) : nullptr;
    }

private:
    HMODULE module_;
};

std::string SystemLibraryPath(const std::string& fileName) {
    char buffer[260];
    const UINT written = GetSystemDirectoryA(buffer, sizeof buffer);
    // The call returns 0 on failure and the needed size when the buffer is too small; both leave
    // the path empty. Otherwise "C:\Windows\system32" and "MPR.DLL" give
    // "C:\Windows\system32\MPR.DLL".
    std::string path(buffer, written < sizeof buffer ? written : 0);
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + fileName;
}

namespace {
using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);
using PwdChangePasswordFn = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);
}  // namespace

// Defined here and not in the header, because destroying the unique_ptr member needs the complete
// SystemLibrary.
Win32PasswordServices::Win32PasswordServices() = default;
Win32PasswordServices::~Win32PasswordServices() = default;

TPasswordAnswer Win32PasswordServices::VerifyScreenSavePassword(TWindowHandle saverWindow) {
    // A local object, so the library stays loaded during the call to `verify` and is unloaded on
    // every return.
    SystemLibrary library("PASSWORD.CPL");
    if (!library.Loaded()) return TPasswordAnswer::NoService;
    auto verify = library.Entry<VerifyScreenSavePwdFn>("VerifyScreenSavePwd");
    if (!verify) return TPasswordAnswer::NoService;
    // Only the low 8 bits of the answer count.
    const BOOL answer = verify(reinterpret_cast<HWND>(saverWindow));
    // An answer of 0x100 is therefore Refused, and 0x101 is Confirmed.
    return (static_cast<std::uint32_t>(answer) & 0xFF) != 0 ? TPasswordAnswer::Confirmed : TPasswordAnswer::Refused;
}

bool Win32PasswordServices::PasswordChangeAvailable() {
    auto library = std::make_unique<SystemLibrary>("MPR.DLL");
    if (!library->Loaded() || !library->Entry<PwdChangePasswordFn>("PwdChangePasswordA")) return false;
    // Stored only after the entry point was found, which is why ChangePassword can call it without
    // testing for null.
    changeLibrary_ = std::move(library);
    return true;
}

void Win32PasswordServices::ChangePassword(std::int32_t ownerWindow) {
    // Loads the library on demand when PasswordChangeAvailable was not called first; without the
    // service nothing happens.
    if (!changeLibrary_ && !PasswordChangeAvailable()) return;
    auto change = changeLibrary_->Entry<PwdChangePasswordFn>("PwdChangePasswordA");
    // Widening through intptr_t sign-extends the 32-bit handle to pointer size.
    const HWND owner = reinterpret_cast<HWND>(static_cast<std::intptr_t>(ownerWindow));
    change("SCRSAVE", owner, 0, 0);  // its result is not looked at
    // Only after the call, as `change` points into the library. The next call loads it again.
    changeLibrary_.reset();
}

// ---- profile file ------------------------------------------------------------------

std::string Win32ProfileKeys::ReadString(const std::string& fileName, const std::string& section,
                                         const std::string& key, const std::string& fallback) {
    char buffer[2048];
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer,
                                                  sizeof buffer, fileName.c_str());
    // The returned length excludes the NUL, and a longer value is cut to 2047 characters. The
    // system itself supplies the fallback when the section or key is missing.
    return std::string(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
}

bool Win32ProfileKeys::WriteString(const std::string& fileName, const std::string& section, const std::string& key,
                                   const std::string& value) {
    // c_str() is not null, so an empty value is written as an empty entry; a null pointer would
    // delete the key.
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), fileName.c_str()) != 0;
}

// ---- time ----------------------------------------------------------------------------

TTimeOfDay Win32TimeServices::LocalTimeOfDay() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wHour, now.wMinute, now.wSecond};
}

namespace {

// One locale value; nothing when the system has none of that kind.
std::optional<std::string> LocaleValue(LCTYPE type) {
    char buffer[128];
    // The length counts the closing NUL, so 0 can only mean failure.
    const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer);
    if (length <= 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(length - 1));  // without the NUL
}

}  // namespace

TLocaleTimeData Win32TimeServices::LocaleTimeData() {
    TLocaleTimeData data;
    // A value the system does not supply leaves the default of its TLocaleTimeData field in place.
    // For LOCALE_ITIME, "0" is the 12-hour clock and "1" the 24-hour clock.
    if (auto zero = LocaleValue(LOCALE_ITLZERO)) data.LeadingZero = *zero == "1";
    if (auto separator = LocaleValue(LOCALE_STIME)) data.Separator = *separator;
    if (auto clock = LocaleValue(LOCALE_ITIME)) data.TwelveHour = *clock == "0";
    if (auto am = LocaleValue(LOCALE_S1159)) data.AmDesignator = *am;
    if (auto pm = LocaleValue(LOCALE_S2359)) data.PmDesignator = *pm;
    // Older systems know no designator position: it then follows the time.
    if (auto position = LocaleValue(LOCALE_ITIMEMARKPOSN)) data.DesignatorFirst = *position == "1";
    return data;
}

}  // namespace vantorel::win32
