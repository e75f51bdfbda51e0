// The password mode on the Linux desktop: the password change. Linux has no
// screen-saver password service, so with none in Platform.Passwords (or one
// that offers no change) the mode ends at once.
#include "startup/linux/Modes.h"
#include "startup/PasswordChange.h"
#include "startup/Startup.h"

namespace vantorel {

void RunPasswordMode(TDesktop&) { RunPasswordChange(StartupState.HandleText); }

}  // namespace vantorel
