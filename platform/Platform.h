// The services a backend provides to the neutral code, gathered in one
// process-wide bundle. startup/ fills it with the desktop's services; tests
// fill it with the simulated ones. The pointers do not own: their owners live
// in main() or in the test's fixture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vantorel {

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

class IFontService;  // platform/Font.h
class IBackend;      // platform/Backend.h

struct TPlatform {
    IMessageBoxes* MessageBoxes = nullptr;
    IInstanceGuards* InstanceGuards = nullptr;
    IProfileStore* ProfileStore = nullptr;
    IFontService* Fonts = nullptr;
    IBackend* Backend = nullptr;  // windows, input, waiting, clock, cursor, capture
};

// The one bundle of the process.
extern TPlatform Platform;

}  // namespace vantorel
