// The work of each mode on the Linux desktop: the saver and the setup dialog
// (WindowModes.cpp, which also picks their backend), the preview and the
// XScreenSaver hack (PreviewMode.cpp, HackMode.cpp), the password change
// (PasswordMode.cpp). main() hands them the desktop's shared objects.
#pragma once

#include <string>
#include <vector>

#include "startup/Startup.h"
#include "startup/WindowServices.h"

namespace vantorel {

namespace qt {
class QtSession;
}

struct TDesktop {
    qt::QtSession& Session;
    std::vector<std::string> Args;  // the arguments after the program's name
};

// The backend and the services of the saver (smRun) or the setup dialog
// (smConfigure) on this desktop; raises Exception without a display.
TWindowServices MakeWindowServices(TDesktop& desktop, TSaverMode mode);

void RunSaverMode(TDesktop& desktop);
// The XScreenSaver hack: the slideshow inside a host's window, when the
// arguments name one (--root, -root, --window-id N, -window-id N); false when
// they do not, and the saver runs as usual.
bool RunHackMode(TDesktop& desktop);
void RunSetupMode(TDesktop& desktop);
void RunPreviewMode(TDesktop& desktop);
void RunPasswordMode(TDesktop& desktop);

}  // namespace vantorel
