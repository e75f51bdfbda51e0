// The error manager every libjpeg user of ours installs: errors and warnings
// (a corrupt stream, a premature end) jump back to the setjmp of the caller
// with the library's code and text, never a process exit.
#pragma once

#include <csetjmp>

#include <cstdio>  // jpeglib.h wants FILE declared first
#include <jpeglib.h>

namespace vantorel {

struct TJpegErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    int Code;
    char Text[JMSG_LENGTH_MAX];
};

[[noreturn]] inline void JpegOnError(j_common_ptr info) {
    auto* manager = reinterpret_cast<TJpegErrorManager*>(info->err);
    manager->Code = manager->Base.msg_code;
    manager->Base.format_message(info, manager->Text);
    std::longjmp(manager->Jump, 1);
}

// Warnings (level -1: corrupt data, a premature end of the stream) are errors
// for us: a damaged picture is not drawn half grey.
inline void JpegOnMessage(j_common_ptr info, int level) {
    if (level < 0) JpegOnError(info);
}

// Installs the manager into `info` (before jpeg_create_decompress).
inline void InstallJpegErrors(jpeg_decompress_struct& info, TJpegErrorManager& errors) {
    info.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = JpegOnError;
    errors.Base.emit_message = JpegOnMessage;
    errors.Code = 0;
    errors.Text[0] = '\0';
}

}  // namespace vantorel
