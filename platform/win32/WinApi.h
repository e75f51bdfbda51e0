// <windows.h> for the Win32 backend, with the ANSI names of the platform
// macros that collide with our own member names (CreateWindow, FindResource,
// TextOut, PostMessage, ...) taken away again; Win32 code calls the A or W
// entry points by their full names.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CreateWindow
#undef DrawText
#undef FindResource
#undef GetObject
#undef LoadImage
#undef MessageBox
#undef PostMessage
#undef SendMessage
#undef TextOut
#undef CreateFont
#undef GetMessage
#undef LoadIcon
#undef LoadCursor

namespace vantorel::win32 {

// The header of a top-down 32-bit DIB (row 0 at the top), the layout our pixels keep.
inline BITMAPINFO TopDownDib(LONG width, LONG height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace vantorel::win32
