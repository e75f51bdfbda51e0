// The modes with windows on the Linux desktop: the one place that picks their
// backend (Qt 6 Widgets, FreeType text), then the saver (or, under
// XScreenSaver, the hack mode in the host's window) and the setup dialog.
#include <memory>

#include "platform/Exceptions.h"
#include "platform/posix/FreeTypeFonts.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtPasswordPrompt.h"
#include "platform/qt/QtSession.h"
#include "saver/Scrn.h"
#include "startup/WindowServices.h"
#include "startup/linux/Modes.h"

namespace vantorel {

TWindowServices MakeWindowServices(TDesktop& desktop, TSaverMode mode) {
    // Qt would end the process without a word when it cannot connect.
    if (!desktop.Session.Available()) throw Exception("Cannot open the display");
    TWindowServices services;
    auto backend = std::make_unique<qt::QtBackend>(desktop.Session);
    if (mode == smConfigure) {
        services.Widgets = std::make_unique<qt::QtDialogs>(*backend);  // real Qt widgets
    } else {
        backend->MapClientMessage("WM_TRY_CLOSE", WM_TRY_CLOSE);
        services.Passwords = std::make_unique<qt::QtPasswordServices>();  // the prompt, checked by PAM
    }
    services.Fonts = std::make_unique<posix::FreeTypeFonts>();
    services.Backend = std::move(backend);
    return services;
}

void RunSaverMode(TDesktop& desktop) {
    if (RunHackMode(desktop)) return;
    TWindowServices services = MakeWindowServices(desktop, smRun);
    RunMainForm(smRun, services);
}

void RunSetupMode(TDesktop& desktop) {
    TWindowServices services = MakeWindowServices(desktop, smConfigure);
    RunMainForm(smConfigure, services);
}

}  // namespace vantorel
