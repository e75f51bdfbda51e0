// The work of each mode on the Linux desktop, one file each: the saver
// (SaverMode.cpp), the setup dialog (SetupMode.cpp), the preview and the
// XScreenSaver hack (PreviewMode.cpp, HackMode.cpp), the password change
// (PasswordMode.cpp). main() hands them the desktop's shared objects.
#pragma once

#include <string>
#include <vector>

namespace vantorel {

namespace qt {
class QtSession;
}

struct TDesktop {
    qt::QtSession& Session;
    std::vector<std::string> Args;  // the arguments after the program's name
};

void RunSaverMode(TDesktop& desktop);
// The XScreenSaver hack: the slideshow inside a host's window, when the
// arguments name one (--root, -root, --window-id N, -window-id N); false when
// they do not, and the saver runs as usual.
bool RunHackMode(TDesktop& desktop);
void RunSetupMode(TDesktop& desktop);
void RunPreviewMode(TDesktop& desktop);
void RunPasswordMode(TDesktop& desktop);

}  // namespace vantorel
