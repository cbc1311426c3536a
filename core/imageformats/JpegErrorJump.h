#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

/** libjpeg reports an error by calling error_exit, which must not return: this
    manager longjmps back to where its user armed `jump` with setjmp. A function
    that arms it holds only trivially destructible locals, so the jump skips no
    destructor. `pub` comes first, so libjpeg's err pointer is this manager's. */
struct JpegErrorJump
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

/** The manager cinfo->err points to (set by armJpegErrorJump). */
inline JpegErrorJump& jpegErrorJumpOf (j_common_ptr cinfo) noexcept
{
    return *reinterpret_cast<JpegErrorJump*> (cinfo->err);
}

[[noreturn]] inline void leaveJpegByJump (j_common_ptr cinfo)
{
    std::longjmp (jpegErrorJumpOf (cinfo).jump, 1);
}

inline void ignoreJpegMessage (j_common_ptr, int) {}

/** Sets up libjpeg's defaults with errors leaving by the jump and nothing
    printed; libjpeg's messages (warnings and traces) go to emit. */
inline void armJpegErrorJump (JpegErrorJump& err, void (*emit) (j_common_ptr, int) = ignoreJpegMessage) noexcept
{
    jpeg_std_error (&err.pub);
    err.pub.error_exit = leaveJpegByJump;
    err.pub.emit_message = emit;
    err.pub.output_message = [] (j_common_ptr) {};
}
