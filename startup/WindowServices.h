// The services of a mode that shows windows (the saver, the setup dialog):
// each system's entry code makes them in one place (startup/linux/,
// startup/win32/), and RunMainForm puts them into Platform for the run.
#pragma once

#include <memory>

#include "platform/Backend.h"
#include "platform/Dialogs.h"
#include "platform/Font.h"
#include "platform/Platform.h"
#include "startup/Startup.h"

namespace vantorel {

// Destroyed in reverse order: the widgets and the password service before
// the backend they were made on.
struct TWindowServices {
    std::unique_ptr<IBackend> Backend;
    std::unique_ptr<IFontService> Fonts;
    std::unique_ptr<IWidgetBackend> Widgets;       // dialog widgets; the setup dialog's only
    std::unique_ptr<IPasswordServices> Passwords;  // empty: the one already in Platform
};

// Runs the mode's main form (TSetup for smConfigure, TScrn for every other
// mode) and the message loop on `services` until the main form has closed;
// Platform is as before when it returns, also after an error.
void RunMainForm(TSaverMode mode, TWindowServices& services);

}  // namespace vantorel
