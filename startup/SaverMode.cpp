// The saver mode on the Linux desktop: the full-screen saver window as the main form, and the message loop.
#include "startup/Modes.h"

namespace vantorel {

void RunSaverMode(TDesktop&) {}

}  // namespace vantorel
