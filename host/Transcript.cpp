/*
 * The variadic form packs its arguments for say_v, which alone writes and adds the newline, so
 * formats carry none.
 */
#include "host/Transcript.h"

namespace host {

void say_v(std::FILE* out, const char* format, va_list args)
{
    std::fputs("kqmj-host: ", out);
    std::vfprintf(out, format, args);
    std::fputc('\n', out);
    std::fflush(out);
}

void say(std::FILE* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    say_v(out, format, args);
    va_end(args);
}

} // namespace host
