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
#include "startup/Modes.h"

namespace vantorel {

namespace {

// Puts the backend, the dialog widgets and the font service in place for the
// run; at the end (also when an error leaves the run) destroys the forms while
// their backend still exists, and takes the services out again.
class SetupServices {
public:
    SetupServices(IBackend& backend, IWidgetBackend& widgets, IFontService& fonts) : saved_(Platform) {
        Platform.Backend = &backend;
        Platform.Widgets = &widgets;
        Platform.Fonts = &fonts;
    }
    ~SetupServices() {
        Application.Reset();
        Setup = nullptr;
        Scrn = nullptr;
        Platform.Backend = saved_.Backend;
        Platform.Widgets = saved_.Widgets;
        Platform.Fonts = saved_.Fonts;
    }
    SetupServices(const SetupServices&) = delete;
    SetupServices& operator=(const SetupServices&) = delete;

private:
    TPlatform saved_;
};

}  // namespace

void RunSetupMode(TDesktop& desktop) {
    // Qt would end the process without a word when it cannot connect.
    if (!desktop.Session.Available()) throw Exception("Cannot open the display");

    qt::QtBackend backend(desktop.Session);
    qt::QtDialogs widgets(backend);
    posix::FreeTypeFonts fonts;
    SetupServices services(backend, widgets, fonts);

    Application.CreateForm(Setup);
    Application.Run();
}

}  // namespace vantorel
