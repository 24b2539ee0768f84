#pragma once
// Where the probe's screens find the resource pack: the folders given, then $KQMJ_RESOURCES,
// ./resources, the installed pack (P/share/kqmj/resources) and the clone's pack next to a build
// folder (B/tools/kqmj-probe/kqmj-probe in the clone), those that exist, as absolute paths.

#include <string>
#include <vector>

namespace kqprobe {

std::vector<std::string> resource_folders(const std::vector<std::string>& given);

} // namespace kqprobe
