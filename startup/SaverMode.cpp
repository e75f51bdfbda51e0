// The saver mode on the Linux desktop: the full-screen saver window as the
// main form on the Qt backend, and the message loop (or, under XScreenSaver,
// the hack mode in the host's window).
#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "platform/posix/FreeTypeFonts.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPasswordPrompt.h"
#include "platform/qt/QtSession.h"
#include "saver/Scrn.h"
#include "startup/ModeScope.h"
#include "startup/Modes.h"

namespace vantorel {

void RunSaverMode(TDesktop& desktop) {
    if (RunHackMode(desktop)) return;
    // Qt would end the process without a word when it cannot connect.
    if (!desktop.Session.Available()) throw Exception("Cannot open the display");

    qt::QtBackend backend(desktop.Session);
    backend.MapClientMessage("WM_TRY_CLOSE", WM_TRY_CLOSE);
    posix::FreeTypeFonts fonts;
    qt::QtPasswordServices passwords;  // the prompt over the saver, checked by PAM
    TModeScope scope;
    Platform.Backend = &backend;
    Platform.Fonts = &fonts;
    Platform.Passwords = &passwords;

    Application.CreateForm(Scrn);
    Application.Run();
}

}  // namespace vantorel
