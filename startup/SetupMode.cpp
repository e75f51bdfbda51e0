// The setup mode on the Linux desktop: the setup dialog as the main form on
// the Qt backend with real Qt widgets, and the message loop.
#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "platform/posix/FreeTypeFonts.h"
#include "platform/qt/QtBackend.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSession.h"
#include "saver/Scrn.h"
#include "setup/Ssetup.h"
#include "startup/ModeScope.h"
#include "startup/Modes.h"

namespace vantorel {

void RunSetupMode(TDesktop& desktop) {
    // Qt would end the process without a word when it cannot connect.
    if (!desktop.Session.Available()) throw Exception("Cannot open the display");

    qt::QtBackend backend(desktop.Session);
    qt::QtDialogs widgets(backend);
    posix::FreeTypeFonts fonts;
    TModeScope scope;
    Platform.Backend = &backend;
    Platform.Widgets = &widgets;
    Platform.Fonts = &fonts;

    Application.CreateForm(Setup);
    Application.Run();
}

}  // namespace vantorel
