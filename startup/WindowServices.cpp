// A mode's main form and message loop on the services its system chose.
#include "startup/WindowServices.h"

#include "platform/Application.h"
#include "saver/Scrn.h"
#include "setup/Ssetup.h"
#include "startup/ModeScope.h"

namespace vantorel {

void RunMainForm(TSaverMode mode, TWindowServices& services) {
    TModeScope scope;
    Platform.Backend = services.Backend.get();
    Platform.Fonts = services.Fonts.get();
    if (services.Widgets) Platform.Widgets = services.Widgets.get();
    if (services.Passwords) Platform.Passwords = services.Passwords.get();
    if (mode == smConfigure) {
        Application.CreateForm(Setup);
    } else {
        Application.CreateForm(Scrn);
    }
    Application.Run();
}

}  // namespace vantorel
