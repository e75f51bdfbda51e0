// The one place that picks the backend of the Windows program's modes with windows.
#include <memory>

#include "platform/win32/GdiFonts.h"
#include "platform/win32/Win32Backend.h"
#include "platform/win32/Win32Dialogs.h"
#include "startup/win32/Modes.h"

namespace vantorel::win32 {

TWindowServices MakeWindowServices(TSaverMode mode) {
    TWindowServices services;
    auto backend = std::make_unique<Win32Backend>();
    if (mode == smConfigure) services.Widgets = std::make_unique<Win32Dialogs>(*backend);
    services.Fonts = std::make_unique<GdiFonts>();
    services.Backend = std::move(backend);
    return services;
}

}  // namespace vantorel::win32
