// Ending a mode's run: forms first, then the services.
#include "startup/ModeScope.h"

#include "platform/Application.h"
#include "saver/Scrn.h"
#include "setup/Ssetup.h"

namespace vantorel {

TModeScope::~TModeScope() {
    Application.Reset();
    Scrn = nullptr;
    Setup = nullptr;
    Platform = saved_;
}

}  // namespace vantorel
