// The password mode on the Linux desktop: the password change (no such service on Linux: ends at once).
#include "startup/Modes.h"

namespace vantorel {

void RunPasswordMode(TDesktop&) {}

}  // namespace vantorel
