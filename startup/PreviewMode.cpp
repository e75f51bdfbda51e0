// The preview mode on the Linux desktop: the thumbnail in the host's preview window.
#include "startup/Modes.h"

namespace vantorel {

void RunPreviewMode(TDesktop&) {}

}  // namespace vantorel
