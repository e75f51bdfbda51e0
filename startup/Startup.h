// The program's entry logic: reads the command line, fixes the mode, keeps to
// a single instance and hands over to the mode's own work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantorel {

enum TSaverMode : std::uint8_t { smChangePassword = 0, smPreview = 1, smConfigure = 2, smRun = 3 };

struct TStartupState {
    TSaverMode SaverMode = smRun;
    std::string SwitchText;  // first argument, upper-cased
    std::string HandleText;  // second argument, upper-cased
};

extern TStartupState StartupState;

// The name of the system-wide single-instance object.
inline constexpr const char* kInstanceSemaphoreName = "RozuzaVevedSemaphore";

// Maps "a".."z" onto "A".."Z" and leaves every other byte as it is.
std::string UpperCase(std::string text);

// The mode an upper-cased first argument selects.
TSaverMode ChooseMode(const std::string& switchText);

// The work of each mode; a mode without work ends at once with exit code 0.
struct TModeHooks {
    std::function<void()> ChangePassword;  // before the guard and the initialisation
    std::function<void()> Preview;         // draws into the host's window until it goes
    std::function<void()> RunSetup;        // setup dialog as the main form, message loop
    std::function<void()> RunSaver;        // saver window as the main form, message loop
};

// Runs the program for the arguments after its own name; returns the exit code.
int RunProgram(const std::vector<std::string>& args, const TModeHooks& hooks);

}  // namespace vantorel
