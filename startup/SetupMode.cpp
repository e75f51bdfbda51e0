// The setup mode on the Linux desktop: the setup dialog as the main form, and the message loop.
#include "startup/Modes.h"

namespace vantorel {

void RunSetupMode(TDesktop&) {}

}  // namespace vantorel
