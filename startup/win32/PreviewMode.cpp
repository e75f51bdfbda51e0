// The preview mode on Windows: the thumbnail in the host's preview window.
#include "platform/IntegerText.h"
#include "platform/Platform.h"
#include "platform/win32/GdiFonts.h"
#include "platform/win32/Win32Preview.h"
#include "startup/ModeScope.h"
#include "startup/win32/Modes.h"

namespace vantorel::win32 {

void RunPreviewMode(const std::string& handleText) {
    const std::int32_t previewWindow = StrToInt(handleText);
    GdiFonts fonts;
    TModeScope scope;
    if (!Platform.Fonts) Platform.Fonts = &fonts;
    Win32PreviewHost host(previewWindow);
    RunPreview(host);
}

}  // namespace vantorel::win32
