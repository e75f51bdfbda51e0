// main(): puts the Linux desktop's services in place and runs the program.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/posix/InstanceLock.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/Locale.h"
#include "platform/posix/ProfileStore.h"
#include "platform/posix/RegistryFile.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/qt/QtSession.h"
#include "startup/Startup.h"
#include "startup/linux/CommandLine.h"
#include "startup/linux/Modes.h"

// Builds the Linux services as locals, publishes their addresses through the global Platform, and
// lets RunProgram choose the work through four hooks. The hooks share one desktop, made of the Qt
// session and the arguments, and capture locals by reference, so they are valid only while main
// runs. Options that have a ready answer return before any service exists.
int main(int argc, char** argv) {
    using namespace vantorel;

    // "/usr/bin/foo" gives "foo"; with no slash, npos + 1 wraps to 0 and the whole name stays.
    std::string program = argc > 0 && argv[0] ? argv[0] : "vantorel02";
    Application.SetExeName(program.substr(program.find_last_of('/') + 1));
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

    // --help, --version and unknown "--" words end here, before any window or lock.
    if (const auto answer = AnswerGnuOptions(args)) {
        std::fputs(answer->Out.c_str(), stdout);
        std::fputs(answer->Err.c_str(), stderr);
        return answer->ExitCode;
    }

    // Declared before the message boxes that use it, so it is destroyed after them.
    qt::QtSession session(program);
    qt::QtMessageBoxes messageBoxes(session);
    posix::PosixInstanceGuards instanceGuards;
    posix::PosixProfileStore profileStore;
    posix::RegistryFile registry;
    posix::PosixTimeServices timeServices;
    posix::PosixFileSystem files;
    Platform.Files = &files;
    Platform.WorkerThreads = true;
    Platform.MessageBoxes = &messageBoxes;
    Platform.Registry = &registry;
    Platform.Time = &timeServices;
    Platform.InstanceGuards = &instanceGuards;
    Platform.ProfileStore = &profileStore;

    TDesktop desktop{session, args};
    TModeHooks hooks;
    hooks.ChangePassword = [&] { RunPasswordMode(desktop); };
    hooks.Preview = [&] { RunPreviewMode(desktop); };
    hooks.RunSetup = [&] { RunSetupMode(desktop); };
    hooks.RunSaver = [&] { RunSaverMode(desktop); };
    int code = RunProgram(args, hooks);
    // Platform holds plain pointers to the locals above, so it is emptied before they go.
    Platform = TPlatform{};
    return code;
}
