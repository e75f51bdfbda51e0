// The Windows program's entry: puts the Win32 services in place and runs the
// program with the work of each mode on Windows (the saver and the setup
// dialog on the Win32 backend, the preview in the host's window, the password
// change through MPR.DLL).
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Services.h"
#include "startup/PasswordChange.h"
#include "startup/Startup.h"
#include "startup/WindowServices.h"
#include "startup/win32/Modes.h"
// Last: <windows.h> defines macros (WM_USER, CreateWindow) that our headers must not see.
#include "platform/win32/WinApi.h"

namespace {

// The program file's name, as the application's title is made from it.
std::string ProgramFileName() {
    char buffer[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    std::string path(buffer, length < sizeof buffer ? length : 0);
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void RunWindowMode(vantorel::TSaverMode mode) {
    vantorel::TWindowServices services = vantorel::win32::MakeWindowServices(mode);
    vantorel::RunMainForm(mode, services);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantorel;
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::string program = ProgramFileName();
    Application.SetExeName(program.empty() ? "Vantorel02.scr" : program);

    win32::Win32MessageBoxes messageBoxes;
    win32::Win32InstanceGuards instanceGuards;
    win32::Win32ProfileKeys profileKeys;
    win32::Win32Registry registry;
    win32::Win32PasswordServices passwords;
    win32::Win32TimeServices timeServices;
    win32::Win32FileSystem files;
    Platform.Files = &files;
    Platform.WorkerThreads = true;
    Platform.MessageBoxes = &messageBoxes;
    Platform.InstanceGuards = &instanceGuards;
    Platform.ProfileKeys = &profileKeys;
    Platform.Registry = &registry;
    Platform.Passwords = &passwords;
    Platform.Time = &timeServices;

    TModeHooks hooks;
    hooks.ChangePassword = [] { RunPasswordChange(StartupState.HandleText); };
    hooks.RunSaver = [] { RunWindowMode(smRun); };
    hooks.RunSetup = [] { RunWindowMode(smConfigure); };
    hooks.Preview = [] { win32::RunPreviewMode(StartupState.HandleText); };
    int code = RunProgram(args, hooks);
    Platform = TPlatform{};
    return code;
}
