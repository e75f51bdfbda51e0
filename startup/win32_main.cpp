// The Windows program's entry: puts the Win32 services in place and runs the
// program with the work of each mode on Windows (the saver window on the
// Win32 backend, the password change through MPR.DLL).
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/win32/GdiFonts.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32Preview.h"
#include "platform/win32/Win32Services.h"
#include "saver/Scrn.h"
#include "setup/Ssetup.h"
#include "startup/ModeScope.h"
#include "startup/PasswordChange.h"
#include "startup/Startup.h"
// Last: <windows.h> defines macros (WM_USER, CreateWindow) that our headers must not see.
#include "platform/win32/WinApi.h"

namespace {

using namespace vantorel;

// The program file's name, as the application's title is made from it.
std::string ProgramFileName() {
    char buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    std::string path(buffer, length < sizeof buffer ? length : 0);
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts the backend and the font service in place for a run with windows; at
// the end (also when an error leaves the run) destroys the forms while their
// windows' backend still exists, and takes both services out again.
class WindowServices {
public:
    WindowServices(IBackend& backend, IFontService& fonts) {
        Platform.Backend = &backend;
        Platform.Fonts = &fonts;
    }
    ~WindowServices() {
        Application.Reset();
        Scrn = nullptr;
        Platform.Backend = nullptr;
        Platform.Fonts = nullptr;
    }
    WindowServices(const WindowServices&) = delete;
    WindowServices& operator=(const WindowServices&) = delete;
};

void RunSaver() {
    win32::Win32Backend backend;
    win32::GdiFonts fonts;
    WindowServices services(backend, fonts);
    Application.CreateForm(Scrn);
    Application.Run();
}

// The setup dialog as the main form, its controls as Win32 common controls.
void RunSetup() {
    win32::Win32Backend backend;
    win32::Win32Dialogs widgets(backend);
    win32::GdiFonts fonts;
    TModeScope scope;
    Platform.Backend = &backend;
    Platform.Widgets = &widgets;
    Platform.Fonts = &fonts;
    Application.CreateForm(Setup);
    Application.Run();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::string program = ProgramFileName();
    Application.SetExeName(program.empty() ? "Vantorel02.scr" : program);

    win32::Win32MessageBoxes messageBoxes;
    win32::Win32InstanceGuards instanceGuards;
    win32::Win32ProfileKeys profileKeys;
    win32::Win32Registry registry;
    win32::Win32PasswordServices passwords;
    win32::Win32TimeServices timeServices;
    Platform.MessageBoxes = &messageBoxes;
    Platform.InstanceGuards = &instanceGuards;
    Platform.ProfileKeys = &profileKeys;
    Platform.Registry = &registry;
    Platform.Passwords = &passwords;
    Platform.Time = &timeServices;

    TModeHooks hooks;
    hooks.ChangePassword = [] { RunPasswordChange(StartupState.HandleText); };
    hooks.RunSaver = [] { RunSaver(); };
    hooks.RunSetup = [] { RunSetup(); };
    hooks.Preview = [] { win32::RunPreviewMode(StartupState.HandleText); };
    int code = RunProgram(args, hooks);
    Platform = TPlatform{};
    return code;
}
