#pragma once
// Where an installed program finds what was installed with it. `cmake --install --prefix P`
// puts the programs in P/bin and their data in P/share/kqmj (resources/, config/), so every
// program looks next to its own executable rather than at the source tree it was built from.

#include <filesystem>
#include <optional>
#include <string>

namespace engine::install {

// P/share/kqmj for a program running from P/bin, when that folder exists.
std::optional<std::filesystem::path> share_dir();

// The deployment settings to use when none were named: ./config when the working directory has
// one (a clone's top), else the installed P/share/kqmj/config, else "config" (which then fails
// where it is read, naming the folder).
std::string default_config_dir();

} // namespace engine::install
