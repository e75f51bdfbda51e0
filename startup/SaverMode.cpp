// The saver mode on the Linux desktop: the XScreenSaver hack when a host
// window is named; the full-screen saver window otherwise.
#include "startup/Modes.h"

namespace vantorel {

void RunSaverMode(TDesktop& desktop) {
    if (RunHackMode(desktop)) return;
}

}  // namespace vantorel
