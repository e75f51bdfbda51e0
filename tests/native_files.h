// The file system of the system the tests run on.
#pragma once

#ifdef _WIN32
#include "platform/win32/Win32FileSystem.h"
namespace vantorel {
using TNativeFileSystem = win32::Win32FileSystem;
}
#else
#include "platform/posix/PosixFileSystem.h"
namespace vantorel {
using TNativeFileSystem = posix::PosixFileSystem;
}
#endif
