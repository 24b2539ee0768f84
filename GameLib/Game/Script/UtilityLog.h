#pragma once
// The module's debug log.
//
// utility::log formats a message of at most 1021 characters and writes it to the engine log.
// When a debug file is set, the line also goes, behind the remembered prefix and a space, to
// <writable directory>/<name>.txt (appended, created if missing); a file that cannot be opened
// only loses its copy of the line.

#include <string>

namespace utility {

// Remembers name + ".txt" as the debug file; an empty name switches the file off (the default).
void setDebugFileName(const std::string& name);
// Remembers the prefix written before every line of the debug file.
void setPaseTime(const std::string& text);

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace utility
