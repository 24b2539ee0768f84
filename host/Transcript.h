#pragma once
// The host's transcript on standard output: one line per thing done, "kqmj-host: " first,
// flushed at once so that a script waiting for a line sees it as soon as it is written.

#include <cstdarg>
#include <cstdio>

namespace host {

void say(std::FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void say_v(std::FILE* out, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

} // namespace host
