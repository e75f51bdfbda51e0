// Mode choice and dispatch, the single-instance guard and the exit codes.
#include "startup/Startup.h"

#include <stdexcept>

#include "platform/Application.h"
#include "platform/Platform.h"
#include "startup/HackArguments.h"

namespace vantorel {

TStartupState StartupState;

std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

namespace {

bool MatchesLetter(const std::string& text, char letter) {
    const std::string first2 = text.substr(0, 2);
    return first2 == std::string{'/', letter} || first2 == std::string{'-', letter} ||
           (!text.empty() && text[0] == letter);
}

std::string Argument(const std::vector<std::string>& args, std::size_t index) {
    return index < args.size() ? args[index] : std::string();
}

void RunHook(const std::function<void()>& hook) {
    if (hook) hook();
}

}  // namespace

TSaverMode ChooseMode(const std::string& switchText) {
    TSaverMode mode = smRun;
    if (MatchesLetter(switchText, 'A')) mode = smChangePassword;
    if (MatchesLetter(switchText, 'P')) mode = smPreview;
    if (MatchesLetter(switchText, 'C') || switchText.empty()) mode = smConfigure;
    return mode;
}

int RunProgram(const std::vector<std::string>& args, const TModeHooks& hooks) {
    // Held from its creation until the program ends, also while a fatal report shows.
    InstanceGuardResult instanceSemaphore;
    try {
        StartupState.SwitchText = UpperCase(Argument(args, 0));
        StartupState.HandleText = UpperCase(Argument(args, 1));
        StartupState.SaverMode = ChooseMode(StartupState.SwitchText);

        if (StartupState.SaverMode == smChangePassword) {
            RunHook(hooks.ChangePassword);
            return 0;
        }
        // The XScreenSaver hack (--root, --window-id N: a run inside a host's
        // window) takes no single-instance guard; it runs beside any other.
        const bool hackRun = StartupState.SaverMode == smRun && IsHostWindowRequest(args);
        if (Platform.InstanceGuards && !hackRun)
            instanceSemaphore = Platform.InstanceGuards->Create(kInstanceSemaphoreName);
        if (instanceSemaphore.Handle && instanceSemaphore.AlreadyExisted) return 0;

        Application.Initialize();
        switch (StartupState.SaverMode) {
            case smPreview: RunHook(hooks.Preview); break;
            case smConfigure: RunHook(hooks.RunSetup); break;
            default: RunHook(hooks.RunSaver); break;
        }
        return 0;
    } catch (const std::exception& error) {
        Application.ReportFatal(error);
    } catch (...) {
        Application.ReportFatal(std::runtime_error("Unknown error"));
    }
    return 1;
}

}  // namespace vantorel
