// The XScreenSaver hack mode: the real slideshow (splash, slides, clock and
// title, the user's settings) drawn into the window XScreenSaver gives, at
// that window's size; a window smaller than 640 x 480 (the settings
// program's thumbnail) shows the screen's layout reduced to it. The daemon holds the grabs and the lock, so nothing is
// grabbed, hidden, raised or announced here and no input ends the run: it
// ends when the window goes or on SIGTERM, with exit code 0.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/Application.h"
#include "platform/Platform.h"
#include "platform/TimeText.h"
#include "platform/posix/FreeTypeFonts.h"
#include "platform/posix/Locale.h"
#include "platform/posix/TerminationSignals.h"
#include "platform/x11/HostWindow.h"
#include "platform/x11/X11HostBackend.h"
#include "saver/Scrn.h"
#include "startup/HackArguments.h"
#include "startup/ModeScope.h"
#include "startup/linux/Modes.h"

namespace vantorel {

namespace {

// A box would sit under the daemon's grabs where nobody can confirm it:
// messages go to standard error, which XScreenSaver logs.
class StandardErrorBoxes final : public IMessageBoxes {
public:
    void ShowMessageBox(const std::string& title, const std::string& text, MessageIcon) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
};

}  // namespace

bool RunHackMode(TDesktop& desktop) {
    if (!IsHostWindowRequest(desktop.Args)) return false;

    // First of all, so that a SIGTERM from the daemon always ends in order and
    // every report (a bad window id included) goes to standard error.
    posix::TerminationSignals signals;
    static StandardErrorBoxes boxes;
    Platform.MessageBoxes = &boxes;
    const auto request = ParseHostWindowRequest(desktop.Args, std::getenv("XSCREENSAVER_WINDOW"));
    if (!request) return false;

    x11::XcbConnection connection;
    x11::HostWindow host(connection, request->Root ? connection.RootWindow() : request->Window);
    x11::X11HostBackend backend(host, signals.ReadFd(), {connection.ScreenWidth(), connection.ScreenHeight()});
    if (backend.Ended()) return true;  // no such window: nothing to draw into

    std::unique_ptr<posix::FreeTypeFonts> fonts;
    std::unique_ptr<posix::PosixTimeServices> time;
    TModeScope scope;
    Platform.Backend = &backend;
    if (!Platform.Fonts) Platform.Fonts = (fonts = std::make_unique<posix::FreeTypeFonts>()).get();
    if (!Platform.Time) Platform.Time = (time = std::make_unique<posix::PosixTimeServices>()).get();
    Application.CreateForm(Scrn);
    Application.ShowMainForm();
    while (!backend.Ended() && !signals.Raised() && Application.MainForm() && !Application.Terminated())
        Application.HandleMessage();
    return true;
}

}  // namespace vantorel
