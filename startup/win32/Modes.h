// The work of each mode on Windows: the saver and the setup dialog
// (WindowModes.cpp, which also picks their backend) and the preview
// (PreviewMode.cpp); the password change is the neutral one.
#pragma once

#include <string>

#include "startup/Startup.h"
#include "startup/WindowServices.h"

namespace vantorel::win32 {

// The backend and the services of the saver (smRun) or the setup dialog
// (smConfigure): the Win32 backend with GDI text, and common controls for the dialog.
TWindowServices MakeWindowServices(TSaverMode mode);

// The preview in the host's window named by `handleText` (EConvertError when
// it is not integer text), with the GDI font service while it draws.
void RunPreviewMode(const std::string& handleText);

}  // namespace vantorel::win32
